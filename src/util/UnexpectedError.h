#pragma once
// Reporting a run-time failure that no routine expected: the location is remembered and
// the system stop window is shown (through userInterface()). Returns when the window is
// closed; the caller then ends as its own rules say. Nothing happens when no error is
// pending (number 0).

#include "util/VbError.h"

#include <QString>

namespace kalmor {

void ReportUnexpectedError(const QString& location, const VbError& pending);
// The error in flight: call only inside a catch block (outside one there is nothing to
// report and it returns at once).
void ReportUnexpectedError(const QString& location);

// The location handed to the last report that showed a window; empty before the first.
QString LastErrorLocation();

} // namespace kalmor
