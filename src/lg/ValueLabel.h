#pragma once
// Labels that show a value (an establishment's code, the record position, the date) for
// assistive technology: the label is announced by what it is (its accessible name) and its
// text is the value it shows now, so a screen reader says "Posição do registro: Registro 3
// de 10". Qt's own label accessible answers the accessible name in place of the text once a
// label is named, and the value would be lost.

class QLabel;
class QString;

namespace kalmor {

void lgNameValueLabel(QLabel* label, const QString& name);

} // namespace kalmor
