#pragma once
// Running statements on the session's database object (OraDatabase) for the start-up,
// session and security code. The data-entry windows use the data access library instead.

#include "util/VbError.h"

#include <QString>
#include <QVariant>

namespace kalmor {

// Runs a statement or an anonymous block and returns the number of rows processed. No
// failure handling: a failing statement's VbError reaches the caller unchanged (and the
// busy level taken here stays taken until the caller's report restores the pointer).
// Logs "ExecSql - " + statement before (bind markers written as their values, passwords
// masked) and "ExecSql Fim" after.
qint64 ExecSql(const QString& sql);

// The first column of the first row: the value as the database gives it (number, text
// or date), or the empty text when there is no row or the value is null. On a failure
// the failure is reported (ReportOraError, "OO4O.BAS", "SelectInto") and the result is
// the empty value, an invalid QVariant, which reads as 0 and as the empty text. Without
// a database object nothing is reported: VbError 91 reaches the caller.
// Logs "SelectInto - " + statement before and "SelectInto - Fim" after a success.
QVariant SelectInto(const QString& sql);

// Reports a failed statement: a server error (error 440 while OraDatabase has a server
// error number) in the server error window with the statement and the error's position;
// anything else, including a failure without a database object, as a run-time error.
// The first form reports the exception in flight (call it inside a catch block).
void ReportOraError(const QString& moduleFile, const QString& routine, const QString& sql);
void ReportOraError(const QString& moduleFile, const QString& routine, const QString& sql,
                    const VbError& error);

} // namespace kalmor
