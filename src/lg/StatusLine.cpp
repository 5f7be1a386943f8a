/*
 * Builds the status-line caption from the clock and the version, and writes it into a panel while
 * ignoring failures. It also sets the record indicator's caption, which demands an actual label.
 */
#include "lg/StatusLine.h"

#include "util/Clock.h"
#include "util/VbError.h"
#include "util/Version.h"

#include <QLabel>
#include <QLocale>

namespace kalmor {

QString lgStatusText()
{
    const QDateTime now = Clock::now();
    return QStringLiteral("  Data: ") + QLocale::system().toString(now.date(), QLocale::ShortFormat)
           + QStringLiteral("   Hora: ") + now.time().toString(QStringLiteral("hh:mm"))
           + QStringLiteral("   Rev. ")
           + QLatin1String(util::kVersionText);
}

void lgStatusDateTime(QLabel* panel)
{
    try {
        if (panel)
            panel->setText(lgStatusText());
    } catch (...) {
    }
}

void lgRecordIndicator(qint16 current, qint16 count, QLabel* indicator)
{
    // Unlike the status panel, a null indicator is not ignored but raises VbError ObjectNotSet.
    if (!indicator)
        throw VbError(VbErr::ObjectNotSet);
    indicator->setText(QStringLiteral("Registro %1 de %2").arg(current).arg(count));
}

} // namespace kalmor
