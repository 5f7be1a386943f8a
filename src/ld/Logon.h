#pragma once
// Opening the program's connection: the session object and the database object opened
// through it (OraSession, OraDatabase), with the typical logon failures as plain
// messages.

#include <QString>

namespace kalmor {

// Creates the session object and opens the database (database name, connect text
// "user/password", options 3). True when the database is open; the two objects then
// replace the program's ones. A false result leaves the program's objects as they were.
//
// - session object cannot be created (error 429): "Não foi possivel inicializar o Oracle
//   Objects for OLE" message, false;
// - user name or password refused (1017): "Nome do usuário ou senha inválida", false; the
//   third refusal of the program's run shows "..., Acesso negado" and ends the program
//   (EndProgram, so ProgramEnded unwinds the caller);
// - database not available (1034): the two-line message about the server, false;
// - any other failure: the server error window or the error report, false.
// With sqlTrace the session is switched to SQL trace after opening; a failure of that is
// reported and the result stays true.
bool ldCreateSession(const QString& databaseName, const QString& connect, bool sqlTrace);

// The library's logon step when the main window loads: start-up has opened the database
// already, so there is nothing to do.
void ldLogon();

// Logons refused for a wrong user name or password in this run (never reset by the
// program; tests reset it with resetFailedLogonCount).
int ldFailedLogonCount();
void resetFailedLogonCount();

// The class name the session object is created from ("OracleInProcServer.XOraSession").
// Tests name a class that does not exist to see the component missing; an empty name
// goes back to the default.
QString ldSessionClassName();
void setLdSessionClassName(const QString& className);

} // namespace kalmor
