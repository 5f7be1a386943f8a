#pragma once
// Reporting a failed database call: a server error (error 440 while the database object
// has a server error number) goes to the server error window with the statement and the
// error's position in it; anything else is reported as a run-time error. Every routine
// that runs SQL on OraDatabase reports through these, with its module file name and its
// own routine name:
//
//   QString sql;
//   return ldHandleSqlOr("LD.BAS", "ldNextIdSeq", sql, 0, [&] {
//       sql = ...;
//       ldDatabase().LastServerErrReset();
//       ...
//   });
//
// The statement is read only after a failure, so the routine may fill it inside the body.

#include "lg/HandlerGuard.h"
#include "util/VbError.h"

#include <QString>

#include <utility>

namespace kalmor {

// The last server error of OraDatabase; no error (number 0) when there is no database.
ServerErrorDetails ldLastServerError();

// Reports error the way a routine that runs SQL does. Never throws.
void ldReportSqlError(const QString& moduleFile, const QString& routine, const VbError& error,
                      const QString& sqlText) noexcept;

// The same for the exception in flight: call only inside a catch block. ProgramEnded is
// swallowed (the program is ending). Never throws.
void ldReportCaughtSql(const QString& moduleFile, const QString& routine,
                       const QString& sqlText) noexcept;

// Runs body; reports any failure with ldReportCaughtSql. True when body finished.
template <typename Fn>
bool ldHandleSql(const char* moduleFile, const char* routine, const QString& sqlText,
                 Fn&& body) noexcept
{
    return lgHandleSql(moduleFile, routine, ServerErrorSource(&ldLastServerError), sqlText,
                       std::forward<Fn>(body));
}

// Runs body and returns its result, or neutral after a reported failure.
template <typename T, typename Fn>
T ldHandleSqlOr(const char* moduleFile, const char* routine, const QString& sqlText, T neutral,
                Fn&& body) noexcept
{
    return lgHandleSqlOr(moduleFile, routine, ServerErrorSource(&ldLastServerError), sqlText,
                         std::move(neutral), std::forward<Fn>(body));
}

} // namespace kalmor
