#pragma once
// Opening, tracing and closing the program's one database session (OraSession,
// OraDatabase) with the account of the session state (app/SessionState.h).

#include <QString>

namespace kalmor {

// Opens the session; returns only with OraDatabase() set, otherwise ends the program.
// The account comes, in this order, from the session state when already known, from /U=
// of the command line (SharedAccountLogin cleared), from the chosen entry of the data
// source file, or from the Oracle logon window (SharedAccountLogin set). With the session
// log on, the opening is logged between "Criando Conexão com OO4O - Inicio" and "- Fim".
// A connection refused for the account given shows the logon routine's message and then
// "Não foi possivel abrir a seção com os parâmetros fornecidos (user,database)" before the
// program ends.
void CreateOraSession();

// Creates a new session object and opens database with connect ("user/password"),
// replacing the program's session. False on any failure, without a message: OraSession()
// then holds the new session object, whose LastServerErrText says why.
bool OpenOraSession(const QString& database, const QString& connect);

// Switches the server's SQL trace on for the session and tells the user how to find the
// trace file (a box titled "Arquivo de TRACE para <executable>").
void SetSqlTrace();

// End of the session: the suite user's connection unregistered, the database object
// released, the session log closed, the busy pointer reset.
void CloseSession();

// A window that needs a session when none is open opens one, and releases it afterwards.
void EnsureSession();
void ReleaseTemporarySession();

} // namespace kalmor
