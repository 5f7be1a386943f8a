#pragma once
// The suite user of the run (session().SessionUser): registering the user with the
// server's user connection procedure TVK_CONECTA_USUARIO, which answers through an
// application error that carries the connection's values, recording the server session
// number in the user's connection row, removing that row at the end, and reopening the
// session under the user's own database account after a shared one.

#include <QString>

#include <functional>

namespace kalmor {

// Establishes SessionUser at start-up: no suite users at all gives the warning
// "Não existem usuarios cadastrados! ..." and ConnectionId "-1"; a complete /I= (code,
// password, connection) is registered through ConectaUsuario (the "Username" setting
// supplies a missing code); anything less shows the login window. A complete /I= is not
// taken on trust when the server refuses it (the login window opens with the code filled
// in, and the refusal counts as one of its refused logins) nor when it names a directory
// user (the directory must accept the user: the login window opens with the code filled
// in).
void CreateTvkSession();

// The answer of the user connection procedure.
struct ConnectionReply {
    bool accepted = false;
    QString reply;        // the procedure's message (or why the call failed)
    QString sessionId;    // SESSIONID of the reply, when accepted
    QString connectionId; // CONEXAO of the reply, when accepted
};

// What one call of the procedure raised: nothing (raised false), a server error
// (serverError true, description = the server's "ORA-..." lines), or another failure.
struct ProcedureOutcome {
    bool raised = false;
    bool serverError = false;
    QString description;
};

// Reads the procedure's reply. Accepted are ORA-20001 and, when the server's procedure
// takes only three arguments (ORA-06550 with PLS-00306), whatever the three-argument call
// (callThreeArguments) answers. databaseAccount ("user@database") goes into the message
// about a procedure that did not compile.
ConnectionReply readConnectionReply(const ProcedureOutcome& outcome, const QString& databaseAccount,
                                    const std::function<ProcedureOutcome()>& callThreeArguments);

// Calls the procedure with the user's code and password (transformed as the server
// expects it), the system code, menu code, identifier and this computer's name. The
// values are bound, never written into the block. On acceptance SessionUser takes the
// code, the password as given, the session number and the connection number, and
// ConnectedByProcedure is set. reply receives the procedure's message.
bool ConectaUsuario(const QString& user, const QString& password, const QString& systemCode,
                    const QString& menuCode, const QString& identifier, QString* reply = nullptr);

// Whether the procedure accepted the user in this run (decides how the row goes at the end).
bool ConnectedByProcedure();
void setConnectedByProcedure(bool connected);

// Writes the server session number (withId) or an empty one into the user's connection row.
void RegisterSessionId(bool withId);

// Removes the user's connection row at the end (or clears its session number when the
// procedure never accepted the user). Nothing without a connection number.
void UnregisterConnection();

// After a shared account (SharedAccountLogin) and with suite users, reopens the session as
// the user's own database account (tvk_usuario.db_username / db_password) when both are
// filled, and registers the user again. Ends the program with "Erro na Conexão Oracle" or
// "Erro na Conexão Interna" when that fails.
void RedoOraSession();

// The login window in login mode, shown when the command line names no complete suite
// user or one that cannot log in from there. The security layer installs it; it returns
// with SessionUser logged in, or the program has ended. Without one installed the session
// is closed and the program ends.
struct LoginWindowRequest {
    bool afterRefusal = false; // the server refused the /I= user
    QString reply;             // its reply
};
using LoginWindowRunner = std::function<void(const LoginWindowRequest&)>;
void setLoginWindowRunner(LoginWindowRunner runner);
void ShowLoginWindow(const LoginWindowRequest& request = {});

// Whether a SQLTRACE value means true ("True" in any case, "1" or "-1").
bool isLogicalTrue(const QString& value);

} // namespace kalmor
