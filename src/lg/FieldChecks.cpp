/*
 * Single-field helpers for the data-entry windows. One checks that a mandatory field has a value,
 * shows a message and moves the focus. One formats values for display, one cuts or pads text to a
 * fixed width, and two convert the case of text and of typed key codes. Both case helpers go
 * through convertChar, so they map characters in the same one-to-one way.
 */
#include "lg/FieldChecks.h"

#include "lg/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

namespace kalmor {

namespace {

QChar convertChar(QChar c, int mode)
{
    // QChar's mappings are the one-to-one case forms; full mappings (ß -> SS) would change
    // the text's length.
    if (mode == CaseMode::Upper)
        return c.toUpper();
    if (mode == CaseMode::Lower)
        return c.toLower();
    return c;
}

bool canTakeFocus(const QWidget* control)
{
    return control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

} // namespace

bool lgCheckMandatory(QWidget* control, const QString& text, const QString& label)
{
    if (!text.isEmpty())
        return true;
    lgMessage(label + QStringLiteral(": ") + QStringLiteral("Valor deve ser digitado"), MessageKind::Error);
    // The focus moves only to a control that is visible, enabled and focusable. Otherwise only the
    // message is shown.
    if (control && canTakeFocus(control))
        control->setFocus(Qt::OtherFocusReason);
    return false;
}

QVariant lgFormatValue(const QVariant& value, const QVariant& nullSubstitute)
{
    if (value.isNull())
        return nullSubstitute;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    // Only the date part is kept, so the time of day is dropped from the text.
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd-MM-yyyy"));
    default:
        return value;
    }
}

QString lgFixedWidth(const QString& text, int width, const QString& alignment)
{
    width = std::max(0, width);
    // Example: ("ABCDE", 3, "L") gives "ABC", and ("AB", 4, "R") gives "  AB". A width of 0 gives
    // empty text.
    if (text.size() >= width)
        return text.left(width);
    return alignment == QStringLiteral("R") ? text.rightJustified(width) : text.leftJustified(width);
}

QString lgConvertCase(const QString& text, int mode)
{
    if (mode != CaseMode::Upper && mode != CaseMode::Lower)
        return text;
    QString result = text;
    for (QChar& c : result)
        c = convertChar(c, mode);
    return result;
}

int lgConvertKeyCase(int charCode, int mode)
{
    // Codes beyond one UTF-16 unit, and lone surrogate halves, cannot be held in one QChar, so
    // they are returned as given.
    if (charCode < 0 || charCode > 0xFFFF)
        return charCode;
    const QChar c{char16_t(charCode)};
    if (c.isSurrogate())
        return charCode;
    return convertChar(c, mode).unicode();
}

} // namespace kalmor
