/*
 * Turns a pending error, or the one in flight, into a report for the installed user interface, and
 * remembers the location of the last report shown.
 */
#include "util/UnexpectedError.h"

#include "util/UserInterface.h"

#include <exception>

namespace kalmor {

namespace {
QString g_lastErrorLocation;
}

void ReportUnexpectedError(const QString& location, const VbError& pending)
{
    if (pending.number() == 0)
        return;
    g_lastErrorLocation = location;
    userInterface().showUnexpectedError({pending.number(), pending.description(), location});
}

void ReportUnexpectedError(const QString& location)
{
    if (!std::current_exception())
        return;
    // A ProgramEnded in flight is rethrown from here, so it makes no report and leaves the stored
    // location unchanged.
    ReportUnexpectedError(location, VbError::fromCurrentException());
}

QString LastErrorLocation() { return g_lastErrorLocation; }

} // namespace kalmor
