/*
 * Focus helpers. lgSetFocus gives the focus to a control that can take it, or else to its window.
 * lgSelectText selects all the text of a visible line edit or plain text edit.
 */
#include "lg/Focus.h"

#include "util/VbError.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kalmor {

bool lgSetFocus(QWidget* control)
{
    if (!control)
        throw VbError(VbErr::ObjectNotSet);
    if (control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
        control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The window takes the focus so it does not stay on an earlier field, and the false answer
    // tells the caller the control itself was not focused.
    control->window()->setFocus(Qt::OtherFocusReason);
    return false;
}

void lgSelectText(QWidget* control)
{
    if (!control || !control->isVisible())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->selectAll();
}

} // namespace kalmor
