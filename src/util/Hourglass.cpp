#include "util/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace kalmor {

namespace {

int g_depth = 0;

bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

bool showingHourglass()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Takes off the hourglass this counter put on; pointers others set on top of it, or
// under it, stay.
void restorePointer()
{
    if (haveGui() && showingHourglass())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

void PushHourglass()
{
    if (haveGui()) {
        if (!showingHourglass())
            g_depth = 0;
        if (g_depth == 0)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ++g_depth;
}

void PopHourglass()
{
    if (g_depth > 0)
        --g_depth;
    if (g_depth == 0)
        restorePointer();
}

void ResetHourglass()
{
    g_depth = 0;
    restorePointer();
}

int HourglassDepth() { return g_depth; }

} // namespace kalmor
