// Permissions of the command line, the server's security switch and the connection
// choice of the login window, on a real suite database of each engine.

#include "security/AuditLog.h"
#include "security/Permissions.h"
#include "security/frmLoginInterno.h"

#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestDatabase.h"
#include "TestPlaces.h"
#include "TestServer.h"
#include "admin/SchemaInstaller.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "app/SessionState.h"
#include "app/TextScramble.h"
#include "db/sqlite/SqliteAdmin.h"
#include "suite/SuiteProcedures.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "util/CommandLine.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

// Each slot starts from init, which drops the program's session and its ended state, so rows never
// share a login; only the suite databases in m_suites live across rows and slots, so a test that
// changes a parameter row sets it back before it ends.
class tst_Security : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any row, so the suite procedures are in place before suite() makes the
    // first database.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void segFlagsGivePermissions_data();
    void segFlagsGivePermissions();
    void securitySwitchIsReadFromServer_data();
    void securitySwitchIsReadFromServer();
    void securityCountsOffWithoutSession();
    void choiceModeListsSourcesAndAnswersTheChosenOne();
    void choiceModeCancelEndsWithoutDatabase();
    void foldersShownInLinesOfFixedWidth();
    void auditWrittenOnlyWhenAsked_data();
    void auditWrittenOnlyWhenAsked();
    void auditFieldsScrambledAndCut_data();
    void auditFieldsScrambledAndCut();

private:
    // The suite database of an engine, made on first use, with the account the program
    // logs on with and a connection of the test's own.
    struct Suite {
        // What ldCreateSession and OpenDatabase are given: the server address for Postgres, or
        // "sqlite:" followed by the file path.
        QString address;
        // The account and password as "name/password".
        QString connect;
        // Set only for Postgres; a non-empty value is what makes cleanupTestCase drop the server
        // database.
        QString serverDatabase;
        db::Session session;
        // The test's own connection, opened from session; as it is declared after session, it is
        // destroyed before it.
        std::unique_ptr<db::Database> check;
    };
    // The suite database of the row's engine; null (and the row skipped) when it cannot run.
    Suite* suite();
    // Goes through the test's own connection, not the program's session, and makes the row's suite
    // first if it does not exist yet.
    void exec(const QString& sql) { suite()->check->DbExecuteSQL(sql); }

    QTemporaryDir m_dir;
    // One suite per engine, made on first use and kept for every later row and slot of that
    // engine.
    std::map<test::Engine, std::unique_ptr<Suite>> m_suites;
    // Made anew in init and dropped in cleanup, so each test has places of its own.
    std::unique_ptr<test::TestPlaces> m_places;
};

// The first call for an engine makes its database and account and opens the check connection;
// later calls return the same Suite.
tst_Security::Suite* tst_Security::suite()
{
    const test::Engine engine = test::engineOfRow();
    // operator[] inserts an empty pointer the first time an engine is looked up, which is what
    // sends the first call into the branch below.
    auto& made = m_suites[engine];
    if (!made) {
        made = std::make_unique<Suite>();
        if (engine == test::Engine::Postgres) {
            // Roles belong to the whole server: a name no other test uses.
            made->serverDatabase = test::TestServer::newDatabaseName(QStringLiteral("security"));
            // The database and account are made at the superuser's address; the program and check
            // then log on as KALMOR_SECURITY at the plain address.
            const QString owner = test::TestServer::superuserAddress(made->serverDatabase);
            admin::createServerDatabase(owner);
            admin::addServerAccount(owner, QStringLiteral("KALMOR_SECURITY"), QStringLiteral("Segredo1"));
            made->address = test::TestServer::address(made->serverDatabase);
            made->connect = QStringLiteral("KALMOR_SECURITY/Segredo1");
        } else {
            const QString path = m_dir.filePath(QStringLiteral("suite.sqlite"));
            admin::createSuiteDatabase(path);
            db::sqlite::addAccount(path, QStringLiteral("KALMOR"), QStringLiteral("Segredo1"), 1000);
            made->address = QStringLiteral("sqlite:") + path;
            made->connect = QStringLiteral("KALMOR/Segredo1");
        }
        made->check = made->session.OpenDatabase(made->address, made->connect, 3);
    }
    return made.get();
}

void tst_Security::initTestCase()
{
    suite::installSuiteProcedures();
}

// The program's session is released before each check connection is reset and any server database
// dropped; SQLite files go with m_dir.
void tst_Security::cleanupTestCase()
{
    releaseOraSession();
    for (auto& [engine, made] : m_suites) {
        made->check.reset();
        if (!made->serverDatabase.isEmpty())
            test::TestServer::dropDatabase(made->serverDatabase);
    }
    m_suites.clear();
}

void tst_Security::init()
{
    // Order matters: the program's session is released before the session state is reset, and the
    // switch is emptied so an "S" or "N" left by an earlier test does not carry over.
    m_places = std::make_unique<test::TestPlaces>();
    releaseOraSession();
    resetSession();
    resetProgramEnd();
    setSecurityDisabled(QString());
}

void tst_Security::cleanup()
{
    releaseOraSession();
    resetProgramEnd();
    m_places.reset();
}

void tst_Security::segFlagsGivePermissions_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("remove");
    // Flags 2, 3 and 4 give insert, update and delete: "SNSNS" has N, S, N there, so only update
    // is allowed; the digits after the letters change none of the three.
    QTest::newRow("SNSNS") << "/SEG=SNSNS12" << false << true << false;
    QTest::newRow("all S") << "/U=a/b@c /SEG=SSSSS99" << true << true << true;
    QTest::newRow("lower-case s means no") << "/SEG=SsSs512" << false << true << false;
    // The key is matched in lower case too, and N in positions 1 and 5 takes nothing away.
    QTest::newRow("first and fifth ignored") << "/seg=NSSSN3" << true << true << true;
    // A value shorter than a flag's position leaves that flag off: "SS" allows insert only.
    QTest::newRow("short value") << "/SEG=SS" << true << false << false;
    QTest::newRow("absent") << "/U=a/b@c" << false << false << false;
}

void tst_Security::segFlagsGivePermissions()
{
    // Guards against flags read from the wrong position or case-insensitively.
    QFETCH(QString, commandLine);
    // ReadSegPermissions reads from the text set here, so the two calls must come in this order.
    CommandLine::setText(commandLine);
    ReadSegPermissions();
    QTEST(CanInsert(), "insert");
    QTEST(CanUpdate(), "update");
    QTEST(CanDelete(), "remove");
}

void tst_Security::securitySwitchIsReadFromServer_data() { test::addEngineRows(); }

void tst_Security::securitySwitchIsReadFromServer()
{
    // Guards against a login that ignores the server's switch in either direction.
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    QVERIFY(ldCreateSession(suite()->address, suite()->connect, false));
    // A fresh suite holds "N"; the other tests put "N" back before they end, since the suite is
    // shared.
    QVERIFY(ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("N"));

    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'S' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
    // The change was made through the check connection and no new login follows, so this read goes
    // to the server each time it is called.
    QVERIFY(ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("S"));
    // Set back for later rows that share this suite.
    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'N' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
}

void tst_Security::securityCountsOffWithoutSession()
{
    // Guards against a failed read (no session yet) leaving the switch undecided or
    // showing an error before the user has chosen a connection.
    ScriptedUserInterface::Installation ui;
    setSecurityDisabled(QStringLiteral("N"));
    // With no session the read fails and returns false, and the switch falls to "S" over the "N"
    // set above, with no message shown.
    QVERIFY(!ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("S"));
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::choiceModeListsSourcesAndAnswersTheChosenOne()
{
    // Guards against a list out of file order, a window showing the login fields, or the
    // preselected entry winning over the user's choice.
    ScriptedUserInterface::Installation ui;
    QString title;
    QStringList listed;
    int preselected = -1;
    bool loginFieldsHidden = false;
    test::ModalSteps windows;
    // The step acts on the login window that the call below opens: it records what the window
    // shows, then picks entry 1 and presses Ok.
    windows.then<frmLoginInterno>([&](frmLoginInterno& form) {
        title = form.windowTitle();
        for (int i = 0; i < form.cboData->count(); ++i)
            listed << form.cboData->itemText(i);
        preselected = form.cboData->currentIndex();
        // Choice mode needs the internal-user frame hidden and the connection frame shown at the
        // same time.
        loginFieldsHidden = !form.fraUsuarioInterno->isVisible() && form.fraConexao->isVisible();
        QCOMPARE(form.Tag, QStringLiteral("Data"));
        QCOMPARE(form.cmdOk->text(), QStringLiteral("&Ok"));
        QCOMPARE(form.cmdCancela->text(), QStringLiteral("&Cancelar"));
        form.cboData->setCurrentIndex(1);
        form.cmdOk->click();
    });
    // Entry 0 is preselected, yet the answer must be entry 1, the one picked in the step.
    const QString chosen = ChooseDataSourceInLoginWindow(
        {QStringLiteral("Produção"), QStringLiteral("Homologação"), QStringLiteral("Testes")});
    QCOMPARE(title, QStringLiteral("Escolha a Conexão"));
    QCOMPARE(listed, (QStringList{QStringLiteral("Produção"), QStringLiteral("Homologação"),
                                  QStringLiteral("Testes")}));
    QCOMPARE(preselected, 0);
    QVERIFY(loginFieldsHidden);
    QCOMPARE(chosen, QStringLiteral("Homologação"));
    QVERIFY(!programHasEnded());
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::choiceModeCancelEndsWithoutDatabase()
{
    // Guards against "&Cancelar" going on to open a connection (or touching the database).
    ScriptedUserInterface::Installation ui;
    test::ModalSteps windows;
    windows.then<frmLoginInterno>([](frmLoginInterno& form) { form.cmdCancela->click(); });
    bool unwound = false;
    // Cancelling unwinds through ProgramEnded; the test catches it to check that the end was
    // recorded and that no database was opened.
    try {
        ChooseDataSourceInLoginWindow({QStringLiteral("A"), QStringLiteral("B")});
    } catch (const ProgramEnded&) {
        unwound = true;
    }
    QVERIFY(unwound);
    QVERIFY(programHasEnded());
    QVERIFY(!OraDatabase());
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::foldersShownInLinesOfFixedWidth()
{
    // Guards against long folder paths overflowing the labels of the login window.
    const QString folder = QStringLiteral("/OPT/") + QString(95, QLatin1Char('x'));
    const QStringList update = frmLoginInterno::updateFolderText(folder).split(QLatin1Char('\n'));
    QCOMPARE(update.size(), 3);
    QCOMPARE(update[0].size(), 35);
    QCOMPARE(update[1].size(), 35);
    QCOMPARE(update[2].size(), 30);
    QVERIFY(update[0].startsWith(QStringLiteral("/opt/")));
    // 150 characters here; only the widths of the first line and the rest are checked.
    const QString program = frmLoginInterno::programFolderText(folder + QString(50, QLatin1Char('y')));
    QCOMPARE(program.section(QLatin1Char('\n'), 0, 0).size(), 42);
    QCOMPARE(program.section(QLatin1Char('\n'), 1).size(), 85);
}

void tst_Security::auditWrittenOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("securityOff");
    QTest::addColumn<QString>("registraLog");
    QTest::addColumn<bool>("written");
    for (const char* engine : {"sqlite", "postgres"}) {
        // Names the row "engine: case" and fills the engine column, returning the row so the
        // remaining columns chain on.
        const auto row = [engine](const char* name) -> QTestData& { return QTest::addRow("%s: %s", engine, name) << QString::fromLatin1(engine); };
        // A row is written only when security is on ("N") and the policy asks for a log ("S"); the
        // other two rows each turn one of them off.
        row("security on, log asked") << "N" << "S" << true;
        row("security off") << "S" << "S" << false;
        row("log not asked") << "N" << "N" << false;
    }
}

void tst_Security::auditWrittenOnlyWhenAsked()
{
    // Guards against audit rows written while the suite's security is off or the policy
    // does not ask for them, or missing when it does.
    QFETCH(QString, securityOff);
    QFETCH(QString, registraLog);
    QFETCH(bool, written);
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    ScriptedUserInterface::Installation ui;
    // Emptied first so the count below sees only this test's row.
    exec(QStringLiteral("DELETE FROM TVK_SOX_LOG"));
    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = '%1' WHERE NOME = 'SEGURANCA_DESATIVADA'")
             .arg(securityOff));
    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SEGURANCA SET REGISTRA_LOG = '%1'").arg(registraLog));
    // The login comes after both parameters are set, so the session sees them.
    QVERIFY(ldCreateSession(suite()->address, suite()->connect, false));
    WriteAuditLog(QStringLiteral("DEMO"), AuditEvent::LoginAccepted);
    QCOMPARE(test::TestDatabase::selectValue(*suite()->check, QStringLiteral("SELECT count(*) FROM TVK_SOX_LOG")).toInt(),
             written ? 1 : 0);
    QVERIFY(ui->shown().isEmpty());
    // Defaults put back because the same suite serves the next rows.
    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'N' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
    exec(QStringLiteral("UPDATE TVK_PARAMETRO_SEGURANCA SET REGISTRA_LOG = 'S'"));
}

void tst_Security::auditFieldsScrambledAndCut_data() { test::addEngineRows(); }

void tst_Security::auditFieldsScrambledAndCut()
{
    // Guards against audit fields stored readable, in another scramble than the suite's,
    // uncut, or changed by quotes in what the user typed.
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    ScriptedUserInterface::Installation ui;
    exec(QStringLiteral("DELETE FROM TVK_SOX_LOG"));
    QVERIFY(ldCreateSession(suite()->address, suite()->connect, false));
    // Quotes and SQL in the name: the log must still hold exactly one row, whose user is the
    // scrambled text of the whole string.
    const QString user = QStringLiteral("O'BRIEN'); DELETE FROM TVK_SOX_LOG; --");
    // 4000 characters whose scrambled form is longer than 3200; the stored field must be the first
    // 3200 characters of the scrambled text, so the cut comes after the scramble.
    const QString before = QString(2000, u'á') + QString(2000, u'z');
    WriteAuditLog(user, AuditEvent::LoginRefused, QStringLiteral("regra"), before, QStringLiteral("para"),
                  QStringLiteral("<x/>"));
    QVERIFY(ui->shown().isEmpty());
    auto rows = suite()->check->DbCreateDynaset(QStringLiteral(
        "SELECT USUARIO_LOGADO, EVENTO, NOME_REGRA, CONTEUDO_DE, CONTEUDO_PARA, CONTEUDO_XML FROM TVK_SOX_LOG"), 14);
    QVERIFY(!rows->Eof());
    const auto value = [&rows](int column) { return rows->Fields(column).Value(); };
    const auto scrambled = [](const QString& text) { return ScrambleText(text, TextScramble::kPasswordSeed); };
    QCOMPARE(value(0).toString(), scrambled(user));
    // The event is stored as its number scrambled, "2" for LoginRefused.
    QCOMPARE(value(1).toString(), scrambled(QStringLiteral("2")));
    QCOMPARE(value(2).toString(), scrambled(QStringLiteral("regra")));
    QVERIFY(scrambled(before).size() > 3200);
    QCOMPARE(value(3).toString(), scrambled(before).left(3200));
    QCOMPARE(value(4).toString(), scrambled(QStringLiteral("para")));
    QCOMPARE(value(5).toString(), scrambled(QStringLiteral("<x/>")));
    // The plain name must not show through the scramble.
    QVERIFY(!value(0).toString().contains(QStringLiteral("BRIEN")));
    // Exactly one row: the write added no second row and nothing in the name removed the first.
    rows->DbMoveNext();
    QVERIFY(rows->Eof());
}

// QTEST_MAIN, not the GUI-less form, because the login window's widgets need a QApplication.
QTEST_MAIN(tst_Security)
#include "tst_Security.moc"
