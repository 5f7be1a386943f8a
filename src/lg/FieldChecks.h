#pragma once
// Checks and conversions of single field values used by the data-entry windows.

#include <QString>
#include <QVariant>

class QWidget;

namespace kalmor {

// True when text is not empty (it is not trimmed: a blank counts as a value). Otherwise
// shows "<label>: Valor deve ser digitado" as an error (kind 4), gives control the focus
// when it can take it, and answers false.
bool lgCheckMandatory(QWidget* control, const QString& text, const QString& label);

// The value as a control or a list shows it: a null (or invalid) value gives
// nullSubstitute, a date or date-time gives its date as "DD-MM-YYYY" text, anything else
// comes back unchanged.
QVariant lgFormatValue(const QVariant& value, const QVariant& nullSubstitute);

// The text cut to width characters, or padded with blanks to exactly width: after the
// text, or in front of it when alignment is "R". A negative width counts as 0.
QString lgFixedWidth(const QString& text, int width, const QString& alignment);

// Case modes.
namespace CaseMode {
inline constexpr int Unchanged = 0;
inline constexpr int Upper = 1;
inline constexpr int Lower = 2;
}

// The text in upper case (mode 1) or lower case (mode 2), character by character so the
// length never changes (ß stays ß, as a fixed-length field needs); other modes give it
// back unchanged.
QString lgConvertCase(const QString& text, int mode);

// A typed character's code converted for mode 1 (upper) or 2 (lower); accented letters
// too (ç -> Ç). Mode 0, digits, control codes (Backspace) and codes that are not a
// character come back unchanged.
int lgConvertKeyCase(int charCode, int mode);

} // namespace kalmor
