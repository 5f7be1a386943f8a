/*
 * Reports a failed database call either in the server error window or as a run-time error.
 * ldLastServerError reads OraDatabase's last error number, text and position. ldReportSqlError
 * uses them only for an Automation error with a nonzero server number. ldReportCaughtSql first
 * turns the exception in flight into a VbError.
 */
#include "ld/SqlErrors.h"

#include "ld/OraObjects.h"
#include "lg/Messages.h"

namespace kalmor {

ServerErrorDetails ldLastServerError()
{
    const db::Database* database = OraDatabase();
    if (!database)
        return {};
    return {database->LastServerErr(), database->LastServerErrText(), database->LastServerErrPos()};
}

void ldReportSqlError(const QString& moduleFile, const QString& routine, const VbError& error,
                      const QString& sqlText) noexcept
{
    try {
        // Any other error number goes straight to the run-time report, even when the database
        // still holds a server error.
        if (error.number() == VbErr::Automation) {
            const ServerErrorDetails details = ldLastServerError();
            if (details.number != 0) {
                lgServerError(moduleFile, routine, details.number, details.text, sqlText,
                              details.position);
                return;
            }
        }
        lgReportError(moduleFile, routine, error.number(), error.description());
    } catch (...) {
        // The report routines never throw; nothing is left to report with.
    }
}

void ldReportCaughtSql(const QString& moduleFile, const QString& routine,
                       const QString& sqlText) noexcept
{
    try {
        // An exception thrown while converting or reporting stops here, so nothing leaves this
        // noexcept function.
        ldReportSqlError(moduleFile, routine, VbError::fromCurrentException(), sqlText);
    } catch (...) {
        // ProgramEnded: the program is ending, stay quiet.
    }
}

} // namespace kalmor
