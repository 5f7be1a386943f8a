#pragma once
// The status line and the record indicator of the data-entry windows. Panels and
// indicators are labels; their text is the caption.

#include <QString>

class QLabel;

namespace kalmor {

// "  Data: <date in the system's short format>   Hora: hh:mm   Rev. major.minor.patch",
// from the clock (util/Clock.h) and the program's version.
QString lgStatusText();
// Writes lgStatusText() into the panel; failures (and a null panel) are ignored.
void lgStatusDateTime(QLabel* panel);

// Sets the indicator's caption to "Registro <current> de <count>".
void lgRecordIndicator(qint16 current, qint16 count, QLabel* indicator);

} // namespace kalmor
