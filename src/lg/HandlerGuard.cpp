/*
 * Out-of-line reporters called from the catch blocks of the guard templates. Both turn the
 * exception in flight into a VbError and report it. lgReportCaughtSql first asks the server error
 * callback and uses the server error window when the callback gives a nonzero number.
 */
#include "lg/HandlerGuard.h"

namespace kalmor {

void lgReportCaught(const char* moduleFile, const char* routine) noexcept
{
    try {
        const VbError error = VbError::fromCurrentException();
        lgReportError(QString::fromUtf8(moduleFile), QString::fromUtf8(routine), error.number(),
                      error.description());
    } catch (...) {
        // ProgramEnded (rethrown by fromCurrentException): the program is ending, stay quiet.
    }
}

void lgReportCaughtSql(const char* moduleFile, const char* routine,
                       const ServerErrorSource& serverError, const QString& sqlText) noexcept
{
    try {
        const VbError error = VbError::fromCurrentException();
        // An empty callback is skipped. A callback that throws counts as no server error, so the
        // report falls back to lgReportError.
        if (error.number() == VbErr::Automation && serverError) {
            ServerErrorDetails details;
            try {
                details = serverError();
            } catch (...) {
                details = {};
            }
            if (details.number != 0) {
                lgServerError(QString::fromUtf8(moduleFile), QString::fromUtf8(routine),
                              details.number, details.text, sqlText, details.position);
                return;
            }
        }
        lgReportError(QString::fromUtf8(moduleFile), QString::fromUtf8(routine), error.number(),
                      error.description());
    } catch (...) {
    }
}

} // namespace kalmor
