#pragma once
// The Edit menu's Cut, Copy and Paste on a window's active control, through the system
// clipboard as plain text.
//
// Controls with selected text: QLineEdit, QTextEdit, QPlainTextEdit, an editable QComboBox
// and the spin and date edits (through their text field). Paste into a date edit
// (QDateTimeEdit and its subclasses) does nothing. A read-only control is copied from but
// never changed by Cut or Paste. Any other control shows "Este controle não possui a
// propriedade 'SelText', a operação de editar foi abandonada" (kind 4) and changes nothing.
//
// No active control (null) raises VbError 91 for the menu handler's own error report.

class QWidget;

namespace kalmor {

void lgEditCopy(QWidget* activeControl);
void lgEditCut(QWidget* activeControl);
void lgEditPaste(QWidget* activeControl);

} // namespace kalmor
