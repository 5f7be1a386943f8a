/*
 * Registers the suite user of the run with the server and, where needed, reopens the database
 * session under that user's own database account. CreateTvkSession takes the user from /I= or the
 * configuration and calls TVK_CONECTA_USUARIO through ConectaUsuario. It falls back to the login
 * window when the account is incomplete, belongs to a directory user or is refused. The procedure
 * always answers by raising a server error, and readConnectionReply turns that error into an
 * acceptance with session and connection numbers, or into a message. g_connectedByProcedure
 * decides how UnregisterConnection cleans up the connection row.
 */
#include "app/SuiteUser.h"

#include "app/ConnectString.h"
#include "app/PasswordTransform.h"
#include "app/ProgramTitle.h"
#include "app/SessionLog.h"
#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "db/Dynaset.h"
#include "ld/BindParameters.h"
#include "ld/ErrorText.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "lg/Messages.h"
#include "platform/ComputerIdentity.h"
#include "platform/Config.h"
#include "util/CommandParameter.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/StringLib.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

namespace kalmor {

namespace {

// The server error number with which the procedure signals acceptance; the other numbers in
// 20000–20999 are its refusals.
constexpr int kAccepted = 20001;
// The server error of a PL/SQL block that could not be compiled; when its text holds PLS-00306,
// the procedure did not accept the number of arguments.
constexpr int kBlockDidNotCompile = 6550;
const QString kDefaultSystemCode = QStringLiteral("TARVIS");

// Set by a successful ConectaUsuario or by setConnectedByProcedure; it decides whether closing
// deletes the connection row or only clears its session number.
bool g_connectedByProcedure = false;

void logStamped(const QString& text) { WriteSessionLog(SessionLogStamp() + text); }

// The procedure's message: the text of the first "ORA-" message of a description.
QString firstMessageText(const QString& description)
{
    // The test is at > 0, not >= 0: a description that begins with "ORA-" is passed whole, as is
    // one without it; any text before the first "ORA-" is dropped.
    const qsizetype at = description.indexOf(QStringLiteral("ORA-"));
    return ldGetAppErrorText(at > 0 ? description.mid(at) : description);
}

void readReplyValues(const QString& text, ConnectionReply& reply)
{
    // TIPO and SOFTKILL are part of the reply too; nothing in this program uses them.
    reply.sessionId = LeParametroEmString(QStringLiteral("SESSIONID"), text);
    reply.connectionId = LeParametroEmString(QStringLiteral("CONEXAO"), text);
}

// Runs one call of the procedure; the procedure always answers by raising an error.
ProcedureOutcome runProcedure(const QString& block)
{
    // A block that runs without an error leaves raised false, and readConnectionReply treats that
    // as no acceptance with an empty reply.
    ProcedureOutcome outcome;
    try {
        ExecSql(block);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        const VbError error = VbError::fromCurrentException();
        outcome.raised = true;
        // Only an automation error while the database holds a server error number counts as the
        // server's answer; any other failure is a description without a number.
        outcome.serverError = error.number() == VbErr::Automation && OraDatabase()
            && OraDatabase()->LastServerErr() != 0;
        outcome.description = error.description();
    }
    return outcome;
}

void showCriticalBox(const QString& text, const QString& title)
{
    BoxRequest box;
    box.text = text;
    box.title = title;
    box.icon = BoxIcon::Critical;
    userInterface().showBox(box);
}

// Whether the user of a complete /I= logs in through the network directory: the command
// line cannot prove that the directory accepted the user. A database without the
// directory mark (or any failure to read it) answers no, without a report.
bool isDirectoryUser(const QString& code)
{
    try {
        // The code is bound in upper case, so codes stored in upper case match whatever case the
        // command line used.
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), code.toUpper());
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        const std::unique_ptr<db::Dynaset> row = database.DbCreateDynaset(
            QStringLiteral("select ind_usa_ad from tvk_usuario where usu_codigo = :C0"),
            db::DynasetOption::ReadOnly | db::DynasetOption::NoCaching);
        return !row->Eof() && row->Fields(0).Value().toString() == u"S";
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // Clears the server error left by the failed read, so later reads of the last server error
        // do not see it.
        if (db::Database* database = OraDatabase())
            database->LastServerErrReset();
        return false;
    }
}

// The procedure refuses a user through its own application errors, and start-up goes on
// without a word, as the suite has it. A call the server could not run at all (a value
// from the command line longer than its column) is no such answer: it is reported, or the
// run would go on unregistered and nobody would know why. True when it reported one.
bool reportFailedRegistration()
{
    const ServerErrorDetails error = ldLastServerError();
    // Numbers in 20000–20999 are the procedure's answers, e.g. 20001 or one of its refusals;
    // these, no error at all, and a block that did not compile are left to the login window.
    const bool procedureAnswer = error.number >= 20000 && error.number <= 20999;
    if (error.number == 0 || procedureAnswer || error.number == kBlockDidNotCompile)
        return false;
    // Reported with the statement held in SqlText, which is the block ConectaUsuario ran last.
    lgServerError(QStringLiteral("OO4O.BAS"), QStringLiteral("CreateTvkSession"), error.number, error.text,
                  session().SqlText, error.position);
    return true;
}

LoginWindowRunner& loginRunner()
{
    static LoginWindowRunner runner;
    return runner;
}

QVariant connectionNumber(const QString& connectionId)
{
    bool ok = false;
    // ConnectionId is text; a value that is not a whole number, e.g. empty or "12a", gives an
    // invalid QVariant rather than 0.
    const qint64 number = connectionId.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant();
}

} // namespace

ConnectionReply readConnectionReply(const ProcedureOutcome& outcome, const QString& databaseAccount,
                                    const std::function<ProcedureOutcome()>& callThreeArguments)
{
    ConnectionReply result;
    // A block that did not raise, or raised without a server error, is no acceptance; in the
    // second case the raised description becomes the reply.
    if (!outcome.raised || !outcome.serverError) {
        result.reply = outcome.raised ? outcome.description : QString();
        return result;
    }
    const int number = ldGetOraError(outcome.description);
    const QString message = firstMessageText(outcome.description);
    // When no error number can be taken from the description, the reply is the fixed
    // internal-error text.
    if (number == 0) {
        result.reply = QStringLiteral("Erro Interno no login");
        return result;
    }
    if (number == kBlockDidNotCompile) {
        result.reply = QStringLiteral("Verifique se a base do ") + ProgramTitle()
            + QStringLiteral(" foi instalada corretamente no Servidor (") + databaseAccount
            + QStringLiteral("). Foi encontrado o seguinte erro: \r\n") + message;
        // Only the wrong-arguments case tries again; any other compile error goes back as the
        // reply with the installation hint.
        if (!result.reply.contains(QStringLiteral("PLS-00306")))
            return result;
        // The server's procedure takes the older three arguments: its answer, whatever it
        // is, counts as the acceptance.
        const ProcedureOutcome older = callThreeArguments ? callThreeArguments() : ProcedureOutcome();
        result.reply = firstMessageText(older.description);
        readReplyValues(result.reply, result);
        result.accepted = true;
        return result;
    }
    result.reply = message;
    // Any other number is a refusal, and the procedure's message stays as the reply for the login
    // window to show.
    if (number == kAccepted) {
        readReplyValues(message, result);
        result.accepted = true;
    }
    return result;
}

bool ConectaUsuario(const QString& user, const QString& password, const QString& systemCode,
                    const QString& menuCode, const QString& identifier, QString* reply)
{
    SessionState& s = session();
    try {
        // The transformed password is the one bound, but the session user keeps the password as
        // given.
        const QString sent = TransformPassword(password);
        // The user's code and password are bound, so nothing typed can change the block.
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), user);
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), sent);
        ldSetParamVal(QStringLiteral("C2"), QStringLiteral("C"), systemCode);
        ldSetParamVal(QStringLiteral("C3"), QStringLiteral("C"), menuCode);
        ldSetParamVal(QStringLiteral("C4"), QStringLiteral("C"), identifier);
        ldSetParamVal(QStringLiteral("C5"), QStringLiteral("C"), GetComputerNameText());
        s.SqlText = QStringLiteral("BEGIN TVK_CONECTA_USUARIO(:C0,:C1, :C2, :C3, :C4, :C5);END;");
        // The six-argument form runs first; readConnectionReply runs the lambda below only when
        // the server reports the wrong arguments, and the lambda reuses C0 to C2, which are still
        // bound.
        const ProcedureOutcome first = runProcedure(s.SqlText);

        const ConnectionReply answer =
            readConnectionReply(first, s.DbUsername + QLatin1Char('@') + s.DbName, [&] {
                s.SqlText = QStringLiteral("Begin TVK_CONECTA_USUARIO(:C0,:C1, :C2); End;");
                return runProcedure(s.SqlText);
            });
        // The reply is handed out on refusal as well as on acceptance, so callers can show the
        // procedure's message.
        if (reply)
            *reply = answer.reply;
        if (!answer.accepted)
            return false;
        // The session user changes only after acceptance; a refusal leaves the earlier code and
        // numbers as they were.
        s.SessionUser.SessionId = answer.sessionId;
        s.SessionUser.ConnectionId = answer.connectionId;
        s.SessionUser.Code = user;
        s.SessionUser.Password = password;
        g_connectedByProcedure = true;
        return true;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const VbError& error) {
        // 32767: a bind parameter that could not be set has been reported already.
        if (error.number() != VbErr::AlreadyReported)
            ReportUnexpectedError(QStringLiteral("ConectaUsuario"), error);
        return false;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("ConectaUsuario"));
        return false;
    }
}

bool ConnectedByProcedure() { return g_connectedByProcedure; }
void setConnectedByProcedure(bool connected) { g_connectedByProcedure = connected; }

void RegisterSessionId(bool withId)
{
    SessionState& s = session();
    try {
        // With withId false the row's SessionId becomes the empty text, which is how a connection
        // not made by the procedure is released.
        s.SessionUser.SessionId = withId
            ? SelectInto(QStringLiteral("Select userenv('sessionid') from dual")).toString()
            : QString();
        s.SqlText = QStringLiteral("Update tvk_conexao Set SessionId = :C0 Where ConexaoId = :N0");
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), s.SessionUser.SessionId);
        ldSetParamVal(QStringLiteral("N0"), QStringLiteral("N"),
                      connectionNumber(s.SessionUser.ConnectionId));
        ExecSql(s.SqlText);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(s.SqlText);
    }
}

void UnregisterConnection()
{
    SessionState& s = session();
    // Without a connection number, e.g. in a run that never registered, there is no row to touch.
    if (s.SessionUser.ConnectionId.isEmpty())
        return;
    // A connection row the procedure did not create, such as one named by /I=, is kept, and only
    // its session number is cleared.
    if (!g_connectedByProcedure) {
        RegisterSessionId(false);
        return;
    }
    try {
        s.SqlText = QStringLiteral("Delete from tvk_conexao Where ConexaoId = :N0");
        ldSetParamVal(QStringLiteral("N0"), QStringLiteral("N"),
                      connectionNumber(s.SessionUser.ConnectionId));
        ExecSql(s.SqlText);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The session is closing: report and let the close go on.
        ReportUnexpectedError(s.SqlText);
    }
}

void setLoginWindowRunner(LoginWindowRunner runner) { loginRunner() = std::move(runner); }

void ShowLoginWindow(const LoginWindowRequest& request)
{
    // Without an installed runner there is no window to ask, so the session is closed and the run
    // ends with code 1.
    if (loginRunner()) {
        loginRunner()(request);
        return;
    }
    CloseSession();
    EndProgram(1);
}

bool isLogicalTrue(const QString& value)
{
    // Accepts "True" in any case, "1" and "-1"; e.g. SQLTRACE=true switches tracing on, SQLTRACE=S
    // does not.
    return value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
        || value == QStringLiteral("1") || value == QStringLiteral("-1");
}

void CreateTvkSession()
{
    SessionState& s = session();
    try {
        const QString commandLine = AccountCommandLine();
        // A missing SOF parameter falls back to the default system code.
        QString systemCode = GetCommandParameter(QStringLiteral("SOF"));
        if (systemCode.isEmpty())
            systemCode = kDefaultSystemCode;
        const QString menuCode = GetCommandParameter(QStringLiteral("MNU"));
        const QString identifier = GetCommandParameter(QStringLiteral("ID"));

        s.SessionUser = SuiteUser{};
        // A failed count also reads as 0. With no users nobody can log in, so after the warning
        // ConnectionId "-1" marks the run as having no users, which RedoOraSession checks.
        const QVariant users = SelectInto(QStringLiteral("Select count(*) from tvk_usuario"));
        if (users.toLongLong() == 0) {
            BoxRequest box;
            box.text = QStringLiteral("Não existem usuarios cadastrados! Favor cadastrar um usuário "
                                      "e se reconectar ao Sistema.");
            box.icon = BoxIcon::Exclamation;
            box.title = QStringLiteral("Usuários");
            userInterface().showBox(box);
            s.SessionUser.ConnectionId = QStringLiteral("-1");
            return;
        }

        const ConnectParts suiteUser = ParseConnectString(QStringLiteral("/I="), commandLine);
        s.SessionUser.Code = suiteUser.user;
        s.SessionUser.Password = suiteUser.password;
        // The part of /I= after "@" is the connection number, not a database: /I=ANA/pw@123 gives
        // code ANA, password pw and connection 123.
        s.SessionUser.ConnectionId = suiteUser.database;
        if (s.SessionUser.Code.isEmpty())
            s.SessionUser.Code = ReadConfig(QStringLiteral("Username"), QString());

        // On each path to the login window, the code the window leaves in the session is stored as
        // the configuration's Username for the next run.
        if (s.SessionUser.Code.isEmpty() || s.SessionUser.Password.isEmpty()
            || s.SessionUser.ConnectionId.isEmpty()) {
            ShowLoginWindow();
            WriteConfig(QStringLiteral("Username"), s.SessionUser.Code);
            return;
        }

        if (isDirectoryUser(s.SessionUser.Code)) {
            ShowLoginWindow();
            WriteConfig(QStringLiteral("Username"), s.SessionUser.Code);
            return;
        }
        QString reply;
        if (!ConectaUsuario(s.SessionUser.Code, s.SessionUser.Password, systemCode, menuCode,
                            identifier, &reply)) {
            // Going on would leave the program running as a user nobody checked. A call the
            // server could not run is no refusal: the login window would meet the same
            // failure (the command line's values go with every attempt), so the program ends.
            if (reportFailedRegistration()) {
                CloseSession();
                EndProgram(1);
            }
            // The window opens with the procedure's reply, so a refused user sees the server's
            // reason.
            ShowLoginWindow({true, reply});
            WriteConfig(QStringLiteral("Username"), s.SessionUser.Code);
            return;
        }
        if (isLogicalTrue(GetCommandParameter(QStringLiteral("SQLTRACE")))
            || GetCommandParameter(QStringLiteral("T")) == QStringLiteral("S"))
            SetSqlTrace();
        PushHourglass();
        // Records the server's session number in the connection row while the busy pointer shows.
        RegisterSessionId(true);
        PopHourglass();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("CreateTvkSession"));
    }
}

void RedoOraSession()
{
    SessionState& s = session();
    // Runs only when the account did not come from /U= and users exist; ConnectionId "-1" means
    // there are none.
    if (!s.SharedAccountLogin || s.SessionUser.ConnectionId == QStringLiteral("-1"))
        return;
    try {
        logStamped(QStringLiteral("Reconectando usuario Oracle - Inicio"));
        PushHourglass();

        QString databaseUser;
        QString databasePassword;
        {
            // The user's code is bound, never written into the statement.
            ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), s.SessionUser.Code);
            s.SqlText = QStringLiteral(
                "Select db_username, db_password from tvk_usuario where usu_codigo = :C0");
            db::Database& database = ldDatabase();
            database.LastServerErrReset();
            const std::unique_ptr<db::Dynaset> row = database.DbCreateDynaset(
                s.SqlText, db::DynasetOption::KeepTrailingBlanks | db::DynasetOption::ReadOnly
                    | db::DynasetOption::NoCaching);
            if (!row->Eof()) {
                // With no row for the code both values stay empty, and the session stays as it is.
                databaseUser = row->Fields(0).Value().toString();
                databasePassword = row->Fields(1).Value().toString();
            }
        }
        logStamped(QStringLiteral("Usuario Interno '") + databaseUser + QStringLiteral("'."));

        if (!databaseUser.isEmpty() && !databasePassword.isEmpty()) {
            logStamped(QStringLiteral("Fechando o banco de dados."));
            // CloseSession without closing the log: the log goes on across the reopening.
            if (OraDatabase())
                UnregisterConnection();
            releaseOraDatabase();
            ResetHourglass();

            // The same alias as before, with the user's own database account from tvk_usuario.
            if (!OpenOraSession(s.DbName, databaseUser + QLatin1Char('/') + databasePassword)) {
                const QString why = OraSession() ? OraSession()->LastServerErrText() : QString();
                showCriticalBox(QStringLiteral("Erro tentando reconectar usuario ") + s.SessionUser.Code
                                    + QStringLiteral(" como ") + databaseUser
                                    + QStringLiteral("\nContate o seu administrador de banco de dados."
                                                     "\nO sistema sera encerrado.\n\n")
                                    + why,
                                QStringLiteral("Erro na Conexão Oracle"));
                EndProgram();
            }
            logStamped(QStringLiteral("Banco de dados aberto."));
            // The session state takes the new account only after the reopening has worked, so
            // DbConnect names the open account.
            s.DbUsername = databaseUser;
            s.DbPassword = databasePassword;
            s.DbConnect = s.DbUsername + QLatin1Char('/') + s.DbPassword;

            logStamped(QStringLiteral("Recriando conexão interna"));
            QString reply;
            // The registration is redone on the new session with the default system code and no
            // menu code or identifier, because the old connection was unregistered above.
            if (!ConectaUsuario(s.SessionUser.Code, s.SessionUser.Password, kDefaultSystemCode,
                                QString(), QString(), &reply)) {
                showCriticalBox(QStringLiteral("Erro tentando reconectar usuario interno ")
                                    + s.SessionUser.Code + QStringLiteral(" como ") + databaseUser
                                    + QStringLiteral("\nContate o seu administrador de banco de dados."
                                                     "\nO sistema sera encerrado.\n\n")
                                    + reply,
                                QStringLiteral("Erro na Conexão Interna"));
                // The reopened session is open here, so it is closed before the end; the failed
                // reopening above had no open database to close.
                CloseSession();
                EndProgram();
            }
        }
        logStamped(QStringLiteral("Reconectando usuario Oracle - Fim"));
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("RedoOraSession"));
    }
}

} // namespace kalmor
