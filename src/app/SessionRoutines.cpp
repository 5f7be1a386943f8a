/*
 * Opens the program's database session from whichever account source answers first, and closes it,
 * traces it or provides it for a while. CreateOraSession gathers the account into the session
 * state. It then either opens the session directly or hands the account to the logon window, which
 * opens the session itself. Every path ends with OraDatabase() set or with the program ended.
 * CloseSession undoes the work in order: connection row, then database object, then log.
 */
#include "app/SessionRoutines.h"

#include "app/ConnectString.h"
#include "app/DataSourceFile.h"
#include "app/SessionLog.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "app/SuiteUser.h"
#include "dialogs/frmldLogon.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "platform/Places.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <QLineEdit>

namespace kalmor {

namespace {

void logStamped(const QString& text) { WriteSessionLog(SessionLogStamp() + text); }

// The Oracle logon window with the account known so far; it opens the session itself.
void showLogonWindow()
{
    // The form gets copies of the account, and its results are copied back, so the window's edits
    // reach the session state only after runModal returns.
    SessionState& s = session();
    frmldLogon form;
    form.DbUsername = s.DbUsername;
    form.DbPassword = s.DbPassword;
    form.DbName = s.DbName;
    form.SavedDbPassword = s.SavedDbPassword;
    form.txtUsername->setText(s.DbUsername);
    form.txtDatabase->setText(s.DbName);
    runModal(form);
    s.DbUsername = form.DbUsername;
    s.DbPassword = form.DbPassword;
    s.DbName = form.DbName;
}

void openWithKnownAccount()
{
    SessionState& s = session();
    logStamped(QStringLiteral("Criando Conexão com OO4O - Inicio"));
    if (ldCreateSession(s.DbName, s.DbUsername + QLatin1Char('/') + s.DbPassword, false)) {
        logStamped(QStringLiteral("Criando Conexão com OO4O - Fim"));
        PopHourglass();
        return;
    }
    // A refused account marks the login as shared, the same mark as an account that did not come
    // from /U=.
    s.SharedAccountLogin = true;
    logStamped(QStringLiteral("Erro Criando Conexão com OO4O - Fim"));
    PopHourglass();
    BoxRequest box;
    box.text = QStringLiteral("Não foi possivel abrir a seção com os parâmetros fornecidos (")
        + s.DbUsername + QLatin1Char(',') + s.DbName + QLatin1Char(')');
    box.icon = BoxIcon::Critical;
    box.title = QStringLiteral("Conexão ao Banco");
    userInterface().showBox(box);
}

} // namespace

void CreateOraSession()
{
    SessionState& s = session();
    try {
        const QString commandLine = AccountCommandLine();
        PushHourglass();
        // Only an account not yet known is read from /U=; a state that already holds DbUsername,
        // e.g. after an earlier call, keeps it.
        if (s.DbUsername.isEmpty()) {
            s.SharedAccountLogin = false;
            const ConnectParts account = ParseConnectString(QStringLiteral("/U="), commandLine);
            s.DbUsername = account.user;
            s.DbPassword = account.password;
            s.DbName = account.database;
        }
        // If the account is still empty after /U=, the data source file is tried; ReadDataSource
        // leaves the fields unchanged when it fails.
        if (s.DbUsername.isEmpty()) {
            s.SharedAccountLogin = true;
            ReadDataSource();
        }
        PopHourglass();
        s.SavedDbPassword = s.DbPassword;

        // A direct open needs all three parts; e.g. /U=scott/tiger without "@database" goes to the
        // logon window.
        if (!s.DbName.isEmpty() && !s.DbUsername.isEmpty() && !s.DbPassword.isEmpty()) {
            openWithKnownAccount();
        } else {
            s.SharedAccountLogin = true;
            showLogonWindow();
        }
        // Both paths may leave OraDatabase() unset; ending here keeps the rule that
        // CreateOraSession returns only with a database.
        if (!OraDatabase())
            EndProgram();
        s.DbConnect = s.DbUsername + QLatin1Char('/') + s.DbPassword;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("CreateOraSession"));
        // Start-up cannot go on without a session: whatever failed, no database means the
        // end, as when the session could not be opened.
        if (!OraDatabase())
            EndProgram();
    }
}

bool OpenOraSession(const QString& database, const QString& connect)
{
    try {
        // The new session object replaces the old one before the open, so after a failure
        // OraSession() holds it and its LastServerErrText explains the refusal.
        setOraSession(db::createSessionObject(ldSessionClassName()));
        db::Session& created = *OraSession();
        created.LastServerErrReset();
        setOraDatabase(created.OpenDatabase(database, connect, 3));
        return OraDatabase() != nullptr;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        return false;
    }
}

void SetSqlTrace()
{
    SessionState& s = session();
    try {
        s.SqlText = QStringLiteral("Alter session set sql_trace = true");
        ExecSql(s.SqlText);
        s.SqlText = QStringLiteral("select userenv('sessionid') from dual");
        const QString sid = SelectInto(s.SqlText).toString();
        // sid is the server's own session number, never outside input.
        s.SqlText = QStringLiteral("select /*sessionid=") + sid + QStringLiteral("*/ 'sessionid=")
            + sid + QStringLiteral("' from dual");
        // The statement's text carries the session number as a comment and as a literal, so the
        // server's trace file holds "sessionid=" followed by it, which the box tells the user to
        // search for.
        SelectInto(s.SqlText);

        BoxRequest box;
        box.title = QStringLiteral("Arquivo de TRACE para ") + Places::executableName();
        box.icon = BoxIcon::Information;
        box.text = QStringList{
            QStringLiteral("Voce esta gerando trace de toda sua sessao."),
            QString(),
            QStringLiteral("O ORACLE criara um arquivo ora_XXXX.trc no diretorio "),
            QStringLiteral("usrlog do oracle, onde XXXX eh um numero atribuido "),
            QStringLiteral("pelo ORACLE"),
            QString(),
            QStringLiteral("Para Localizar este arquivo, procure um arquivo com "),
            QStringLiteral("extensao '.trc' com a data de hoje e que contenha o "),
            QStringLiteral("string: 'sessionid=") + sid + QLatin1Char('\''),
            QString(),
            QStringLiteral("No caso do UNIX, isso pode ser feito usando o comando:"),
            QStringLiteral("    grep -l -i sessionid=") + sid + QStringLiteral(" *.trc"),
        }.join(QLatin1Char('\n'));
        userInterface().showBox(box);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(s.SqlText);
    }
}

void CloseSession()
{
    // The connection row can be changed only while the database is open, so unregistering comes
    // before the release.
    if (OraDatabase())
        UnregisterConnection();
    releaseOraDatabase();
    CloseSessionLog();
    ResetHourglass();
}

void EnsureSession()
{
    if (!OraDatabase())
        CreateOraSession();
}

// Releases only the database object; unlike CloseSession, it leaves the log and the suite user's
// connection row alone.
void ReleaseTemporarySession()
{
    if (OraDatabase())
        releaseOraDatabase();
}

} // namespace kalmor
