/*
 * Cut, Copy and Paste on a window's active control, through the clipboard. SelText resolves the
 * control once to at most one of three text widgets: a line edit, a rich text edit or a plain text
 * edit. Each command builds a SelText, checks it with hasSelText, then reads or replaces the
 * selection. A null control throws in the constructor, and an unsupported control only shows a
 * message.
 */
#include "lg/EditMenu.h"

#include "lg/Messages.h"
#include "platform/Clipboard.h"
#include "util/VbError.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace kalmor {

namespace {

// Selected-text access to the control kinds that have it.
class SelText {
public:
    explicit SelText(QWidget* control)
    {
        if (!control)
            throw VbError(VbErr::ObjectNotSet);
        // A combo box that is not editable leaves every pointer null, so it is treated as a
        // control without selected text. Date edits are spin boxes and reach the spin-box branch.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            m_line = combo->isEditable() ? combo->lineEdit() : nullptr;
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            m_line = spin->findChild<QLineEdit*>(); // the spin box's own text field
        else if (auto* line = qobject_cast<QLineEdit*>(control))
            m_line = line;
        else if (auto* text = qobject_cast<QTextEdit*>(control))
            m_text = text;
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            m_plain = plain;
    }

    bool exists() const { return m_line || m_text || m_plain; }

    // Requires exists(): when neither m_line nor m_text is set, m_plain is the one read.
    bool readOnly() const
    {
        if (m_line)
            return m_line->isReadOnly();
        if (m_text)
            return m_text->isReadOnly();
        return m_plain->isReadOnly();
    }

    // Same precondition as readOnly(): a line edit answers first, then whichever text widget is
    // set.
    QString get() const
    {
        if (m_line)
            return m_line->selectedText();
        const QTextCursor cursor = m_text ? m_text->textCursor() : m_plain->textCursor();
        // selection() keeps line ends as "\n" (selectedText() gives U+2029).
        return cursor.selection().toPlainText();
    }

    void set(const QString& value)
    {
        // Cut on a read-only control therefore still copies to the clipboard but leaves the text
        // as it was.
        if (readOnly())
            return;
        if (m_line) {
            m_line->insert(value); // replaces the selection, or inserts at the caret
            return;
        }
        QTextCursor cursor = m_text ? m_text->textCursor() : m_plain->textCursor();
        // The cursor is a copy, so it is set back on the widget to move the caret to the end of
        // the inserted text.
        cursor.insertText(value);
        if (m_text)
            m_text->setTextCursor(cursor);
        else
            m_plain->setTextCursor(cursor);
    }

private:
    QLineEdit* m_line = nullptr;
    QTextEdit* m_text = nullptr;
    QPlainTextEdit* m_plain = nullptr;
};

bool hasSelText(const SelText& sel)
{
    if (sel.exists())
        return true;
    lgMessage(QStringLiteral("Este controle não possui a propriedade 'SelText', a operação de editar foi abandonada"),
              MessageKind::Error);
    return false;
}

} // namespace

void lgEditCopy(QWidget* activeControl)
{
    SelText sel(activeControl);
    if (hasSelText(sel))
        Clipboard::setClipboardText(sel.get());
}

void lgEditCut(QWidget* activeControl)
{
    SelText sel(activeControl);
    if (!hasSelText(sel))
        return;
    Clipboard::setClipboardText(sel.get());
    // Replacing the selection with empty text deletes it. With no selection this inserts nothing.
    sel.set(QString());
}

void lgEditPaste(QWidget* activeControl)
{
    // Tested before SelText is built, so a null control still reaches the constructor and raises
    // ObjectNotSet.
    if (qobject_cast<QDateTimeEdit*>(activeControl))
        return;
    SelText sel(activeControl);
    if (hasSelText(sel))
        sel.set(Clipboard::clipboardText());
}

} // namespace kalmor
