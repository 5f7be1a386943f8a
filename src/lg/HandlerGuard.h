#pragma once
// Takes the repeated error trap out of event handlers and routines.
//
// Every handler traps its own failures and reports them with its module file name and
// its own routine name. Instead of a try/catch in each one:
//
//   void frmX::cmdOK_Click() {
//       lgHandle("LDLOV.FRM", "cmdOK_Click", [&] { ...body... });
//   }
//
// The body runs; ProgramEnded (the program is ending) is caught silently; every other
// exception is reported with lgReportError (a VbError with its number and description,
// anything else as error 440 with its message, see VbError::fromCurrentException).
// Nothing escapes, so the guards are safe inside Qt slots.
//
// Routines that run SQL report a server error instead when the pending error is 440 and
// the database has a server error number (lgHandleSql). The database layer hands the
// details over through a callback so that this library does not depend on it.

#include "lg/Messages.h"
#include "util/ProgramEnd.h"
#include "util/VbError.h"

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

namespace kalmor {

// The database's last server error as the database objects report it.
struct ServerErrorDetails {
    qint32 number = 0;   // 0 = no server error
    QString text;        // the server's message ("ORA-NNNNN: ...")
    int position = 0;    // 0-based character position in the statement
};

// Asks the database for its last server error; must be cheap and may be called only
// after a failure. A callback that itself fails counts as "no server error".
using ServerErrorSource = std::function<ServerErrorDetails()>;

// Call only inside a catch block: reports the exception in flight with lgReportError
// (the first pattern). ProgramEnded is swallowed. Never throws.
void lgReportCaught(const char* moduleFile, const char* routine) noexcept;

// Call only inside a catch block: reports the exception in flight as a server error
// (lgServerError with sqlText) when its number is 440 and serverError() gives a number
// that is not 0, otherwise as lgReportCaught does. Never throws.
void lgReportCaughtSql(const char* moduleFile, const char* routine,
                       const ServerErrorSource& serverError, const QString& sqlText) noexcept;

// Runs body; reports any failure as lgReportCaught does. Returns true when the body
// finished without an exception.
template <typename Fn>
bool lgHandle(const char* moduleFile, const char* routine, Fn&& body) noexcept
{
    try {
        std::forward<Fn>(body)();
        return true;
    } catch (...) {
        lgReportCaught(moduleFile, routine);
        return false;
    }
}

// Runs body and returns its result; after a reported failure returns neutral (false, 0,
// -1 or the empty text, as the routine's callers expect).
template <typename T, typename Fn>
T lgHandleOr(const char* moduleFile, const char* routine, T neutral, Fn&& body) noexcept
{
    try {
        return std::forward<Fn>(body)();
    } catch (...) {
        lgReportCaught(moduleFile, routine);
        return neutral;
    }
}

// The SQL form. sqlText is read only after a failure, so a routine may declare its
// statement variable first, pass it here and fill it inside the body:
//
//   QString sql;
//   lgHandleSql("LD.BAS", "ldTransactionCommit", lastServerError, sql, [&] {
//       sql = "COMMIT"; ...
//   });
template <typename Fn>
bool lgHandleSql(const char* moduleFile, const char* routine, const ServerErrorSource& serverError,
                 const QString& sqlText, Fn&& body) noexcept
{
    try {
        std::forward<Fn>(body)();
        return true;
    } catch (...) {
        lgReportCaughtSql(moduleFile, routine, serverError, sqlText);
        return false;
    }
}

template <typename T, typename Fn>
T lgHandleSqlOr(const char* moduleFile, const char* routine, const ServerErrorSource& serverError,
                const QString& sqlText, T neutral, Fn&& body) noexcept
{
    try {
        return std::forward<Fn>(body)();
    } catch (...) {
        lgReportCaughtSql(moduleFile, routine, serverError, sqlText);
        return neutral;
    }
}

} // namespace kalmor
