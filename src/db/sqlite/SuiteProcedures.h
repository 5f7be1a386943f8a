#pragma once
// The suite's stored procedures and functions on SQLite. SQLite has no stored code, so
// each procedure is an application-defined SQL function registered on every connection
// the engine opens; the dialect layer turns "BEGIN PROC(args); END;" blocks into calls of
// these functions. A dotted name (PACKAGE.PROC) is registered as PACKAGE_PROC.
//
// A procedure that answers through an application error (as the suite's procedures do)
// fails the call with sqlite3_result_error() and a message that begins with the Oracle
// code, e.g. "ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=7 /CONEXAO=12"; the engine turns
// such messages into server errors with that number and text.

struct sqlite3;

namespace kalmor::db::sqlite {

// Registers every suite procedure on the connection. Returns SQLITE_OK or an error code.
int registerSuiteProcedures(sqlite3* connection);

} // namespace kalmor::db::sqlite
