#pragma once
// The texts of the Oracle errors the layer reports, in one table: an engine's failure is
// reported with the number and the words the server would use, so that the program's
// checks of numbers and the users' knowledge of the messages hold on every engine.
//
// A text with %1, %2, ... markers takes its values with QString::arg (constraint names,
// parameter values), e.g. oracleMessage(2291).arg(owner, constraint).

#include <QString>

namespace kalmor::db {

// The message of the Oracle error, without its "ORA-NNNNN: " prefix. Every number the layer
// reports is in the table; an empty text for any other.
QString oracleMessage(int number);

// "ORA-NNNNN: message", for a line added to another error's text.
QString oracleLine(int number);

} // namespace kalmor::db
