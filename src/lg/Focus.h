#pragma once
// Focus and selection helpers used when a field should take or receives the focus.

class QWidget;

namespace kalmor {

// Gives control the focus and answers true. When the control cannot take it (hidden,
// disabled or never focusable), its window gets the focus instead and the answer is
// false. A null control raises VbError 91 for the caller's error handler.
bool lgSetFocus(QWidget* control);

// Selects the whole text of a plain text box (QLineEdit, QPlainTextEdit) when it is
// visible; other controls are left alone.
void lgSelectText(QWidget* control);

} // namespace kalmor
