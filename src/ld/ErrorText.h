#pragma once
// Reading the server's error texts: one or more lines "ORA-NNNNN: message", application
// errors (20000-20999) raised by the database's own code, constraint names cited as
// "(OWNER.NAME)". Pure functions; they never fail, whatever the text.

#include <QString>

namespace kalmor {

// The number of the first "ORA-" message in text; 0 when there is none, or when what
// follows "ORA-" up to the next ":" is not a number.
int ldGetOraError(const QString& text);

// Moves to the next "ORA-" message after the start of text: text is cut so that it
// begins there and number is that message's number. When there is none, text becomes
// empty and number 0. A message at the very start of text is the current one, not the
// next.
void ldNextOraError(QString& text, int& number);

// The message part of an application error line: after "ORA-NNNNN: " up to the line
// break before the next "ORA-" message (or to the end).
QString ldGetAppErrorText(const QString& text);

// The constraint a message cites, without its owner ("... (OWNER.X_UK) ..." gives
// "X_UK"); empty when there is none.
QString ldGetConstraintName(const QString& text);

} // namespace kalmor
