#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kalmor::Clipboard {

namespace {
QClipboard* systemClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}
}

bool setClipboardText(const QString& text)
{
    try {
        QClipboard* clipboard = systemClipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        // Another program may hold the clipboard; reading back tells whether it took ours.
        return clipboard->text() == text;
    } catch (...) {
        return false;
    }
}

QString clipboardText()
{
    QClipboard* clipboard = systemClipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace kalmor::Clipboard
