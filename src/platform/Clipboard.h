#pragma once
// The system clipboard as plain text.
//
// Writing never blocks and never throws: without a window session, or when the system
// did not take the text, setClipboardText() answers false and the caller goes on.

#include <QString>

namespace kalmor::Clipboard {

// Puts the text on the clipboard; answers whether the clipboard now holds it.
bool setClipboardText(const QString& text);
// The clipboard's text; empty without a window session.
QString clipboardText();

} // namespace kalmor::Clipboard
