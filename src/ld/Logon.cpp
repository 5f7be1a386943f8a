/*
 * Opens a fresh session and database, and installs them as the program's objects only when the
 * open succeeds. createSession turns a missing component into a message and any other error into a
 * report. ldCreateSession then reads the session's last server error to classify a logon failure,
 * counting password refusals in a file-level counter that ends the program once the limit is
 * passed. The class the session is created from can be replaced; an empty name falls back to the
 * default.
 */
#include "ld/Logon.h"

#include "ld/OraObjects.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "util/ProgramEnd.h"
#include "util/VbError.h"

#include <optional>

namespace kalmor {

namespace {

const QString kModule = QStringLiteral("LD.BAS");
const QString kRoutine = QStringLiteral("ldCreateSession");
const QString kDefaultClassName = QStringLiteral("OracleInProcServer.XOraSession");

constexpr int kUserOrPasswordRefused = 1017;
constexpr int kDatabaseNotAvailable = 1034;
constexpr int kRefusalsAllowed = 2;

// Counts across calls for the whole run; only resetFailedLogonCount clears it.
qint16 g_failedLogons = 0;
QString g_className;

void reportCaught()
{
    // Reads the exception currently being handled, so it is only called from inside catch blocks.
    const VbError error = VbError::fromCurrentException();
    lgReportError(kModule, kRoutine, error.number(), error.description());
}

std::unique_ptr<db::Session> createSession()
{
    try {
        return db::createSessionObject(ldSessionClassName());
    } catch (const VbError& error) {
        if (error.number() == VbErr::CannotCreateObject) {
            lgMessage(QStringLiteral("Não foi possivel inicializar o Oracle Objects for OLE\r"
                                     "Verifique se ele foi corretamente instalado em seu PC"),
                      MessageKind::Error);
            return nullptr;
        }
        reportCaught();
        return nullptr;
    } catch (const ProgramEnded&) {
        // ProgramEnded is rethrown so that ending the program is never turned into a false result.
        throw;
    } catch (...) {
        reportCaught();
        return nullptr;
    }
}

} // namespace

bool ldCreateSession(const QString& databaseName, const QString& connect, bool sqlTrace)
{
    // The attempt works on a session of its own: the program's session and database stay
    // as they are until the new database is open, so a failed attempt leaves what was there.
    std::unique_ptr<db::Session> created = createSession();
    if (!created)
        return false;
    db::Session& session = *created;

    // Reset so that the checks below see only this attempt's server error.
    session.LastServerErrReset();
    std::unique_ptr<db::Database> database;
    std::optional<VbError> failure;
    try {
        database = session.OpenDatabase(databaseName, connect, 3);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The failure is kept rather than reported at once, because the server error number
        // decides which message is shown.
        failure = VbError::fromCurrentException();
    }

    // Checked before failure, so a refused password is handled whether or not OpenDatabase threw.
    if (session.LastServerErr() == kUserOrPasswordRefused) {
        ++g_failedLogons;
        // With kRefusalsAllowed at 2, the third refusal makes the count 3 and the program is
        // ended.
        if (g_failedLogons > kRefusalsAllowed) {
            lgMessage(QStringLiteral("Nome do usuário ou senha inválida, Acesso negado"),
                      MessageKind::Error);
            EndProgram();
        }
        lgMessage(QStringLiteral("Nome do usuário ou senha inválida"), MessageKind::Error);
        return false;
    }
    if (failure) {
        if (session.LastServerErr() == kDatabaseNotAvailable) {
            lgMessage(QStringLiteral("O servidor de banco de dados que voce está tentando se "
                                     "conectar não está disponível.\r"
                                     "Contate seu administrador de banco de dados."),
                      MessageKind::Error);
        } else if (failure->number() == VbErr::Automation && session.LastServerErr() != 0) {
            // Only an automation error that carries a server error number goes to the server error
            // window, with no statement and position 0.
            lgServerError(kModule, kRoutine, session.LastServerErr(), session.LastServerErrText(),
                          QString(), 0);
        } else {
            lgReportError(kModule, kRoutine, failure->number(), failure->description());
        }
        return false;
    }

    // setOraSession releases the old database first, then the new database is installed, so the
    // old database never outlives its session.
    setOraSession(std::move(created));
    setOraDatabase(std::move(database));
    if (sqlTrace) {
        // The trace statement runs inside lgHandle under this module and routine name; the
        // function returns true afterwards.
        lgHandle("LD.BAS", "ldCreateSession", [] {
            db::Database& opened = ldDatabase();
            opened.LastServerErrReset();
            opened.DbExecuteSQL(QStringLiteral("alter session set sql_trace = True"));
        });
    }
    return true;
}

void ldLogon()
{
    // Start-up opens the database before the main window exists and ends the program when
    // it cannot; nothing is left to do here either way.
}

int ldFailedLogonCount() { return g_failedLogons; }
void resetFailedLogonCount() { g_failedLogons = 0; }

// An empty stored name gives the default class.
QString ldSessionClassName() { return g_className.isEmpty() ? kDefaultClassName : g_className; }
void setLdSessionClassName(const QString& className) { g_className = className; }

} // namespace kalmor
