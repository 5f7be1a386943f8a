// Opening the program's connection: the logon failures as plain messages, the refused
// logons counted over the run, the missing component, SQL trace.

#include "TestDatabase.h"
#include "TestServer.h"

#include "db/postgres/PostgresAdmin.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "util/ProgramEnd.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QtTest>

using namespace kalmor;
using kalmor::test::TestDatabase;
using kalmor::test::ScriptedUserInterface;
using kalmor::test::ShownThing;

class TestLogon : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedUserInterface::Installation> ui;
    std::unique_ptr<kalmor::test::TestPlaces> places;
    std::unique_ptr<TestDatabase> database;

    ScriptedUserInterface& shown() { return **ui; }

    void expectErrorMessage(const QString& text)
    {
        QCOMPARE(shown().last().kind, ShownThing::Box);
        QCOMPARE(shown().last().box.title, QStringLiteral("Erro"));
        QCOMPARE(shown().last().box.icon, BoxIcon::Critical);
        QCOMPARE(shown().last().box.text, text);
    }

private slots:
    void initTestCase_data() { kalmor::test::addEngineRows(); }
    void init()
    {
        // Skipped before anything is set up: a skip in init() is not followed by cleanup().
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        resetProgramEnd();
        resetFailedLogonCount();
        setLdSessionClassName(QString());
        places = std::make_unique<kalmor::test::TestPlaces>();
        ui = std::make_unique<ScriptedUserInterface::Installation>();
        database = std::make_unique<TestDatabase>(QStringLiteral("KALMOR"), QStringLiteral("secret"));
    }

    void cleanup()
    {
        releaseOraSession();
        database.reset();
        setLdSessionClassName(QString());
        const auto unexpected = shown().unexpected();
        ui.reset();
        places.reset();
        resetProgramEnd();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
    }

    void rightAccountOpensSilently()
    {
        // Guards against a successful logon that leaves no database object or shows a box.
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
        QVERIFY(OraSession());
        QVERIFY(OraDatabase());
        QVERIFY(OraDatabase()->traceFilePath().isEmpty());
        QVERIFY(shown().shown().isEmpty());
        ldLogon();
        QVERIFY(shown().shown().isEmpty());
        QVERIFY(OraDatabase());
    }

    void sqlTraceIsSwitchedOn()
    {
        // Guards against the trace check box being ignored.
        QVERIFY(ldCreateSession(database->address(), database->connect(), true));
        QVERIFY(!OraDatabase()->traceFilePath().isEmpty());
        QVERIFY(shown().shown().isEmpty());
    }

    void thirdWrongPasswordEndsTheProgram()
    {
        // Guards against unlimited password guessing: the third refusal of the run ends the
        // program, whichever caller made the attempts.
        const QString wrong = QStringLiteral("KALMOR/errada");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            shown().answer(BoxAnswer::Ok);
            QVERIFY(!ldCreateSession(database->address(), wrong, false));
            expectErrorMessage(QStringLiteral("Nome do usuário ou senha inválida"));
            QCOMPARE(ldFailedLogonCount(), attempt);
            QVERIFY(!OraDatabase());
            QVERIFY(!programHasEnded());
        }
        // A success in between does not forgive the earlier refusals.
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
        shown().answer(BoxAnswer::Ok);
        bool ended = false;
        try {
            ldCreateSession(database->address(), wrong, false);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        QVERIFY(programHasEnded());
        expectErrorMessage(QStringLiteral("Nome do usuário ou senha inválida, Acesso negado"));
        QCOMPARE(shown().shown().size(), 3);
    }

    void unavailableDatabaseIsNotARefusal()
    {
        // Guards against counting a server that is down as a wrong password.
        if (database->onPostgres())
            QSKIP("postgres: the database that is not there is a missing SQLite file");
        shown().answer(BoxAnswer::Ok);
        QVERIFY(!ldCreateSession(QStringLiteral("sqlite:") + database->path() + QStringLiteral(".nao-existe"),
                                 database->connect(), false));
        expectErrorMessage(QStringLiteral("O servidor de banco de dados que voce está tentando se conectar não está "
                                          "disponível.\rContate seu administrador de banco de dados."));
        QCOMPARE(ldFailedLogonCount(), 0);
        QVERIFY(!OraDatabase());
    }

    void missingComponentIsExplained()
    {
        // Guards against a cryptic failure when the session object cannot be created.
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
        setLdSessionClassName(QStringLiteral("Componente.Ausente"));
        shown().answer(BoxAnswer::Ok);
        QVERIFY(!ldCreateSession(database->address(), database->connect(), false));
        expectErrorMessage(QStringLiteral("Não foi possivel inicializar o Oracle Objects for OLE\r"
                                          "Verifique se ele foi corretamente instalado em seu PC"));
        // Nothing was created, so the open session is untouched.
        QVERIFY(OraDatabase());
    }

    void failedAttemptKeepsTheOpenDatabase_data()
    {
        QTest::addColumn<QString>("databaseName");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<int>("report"); // ShownThing::Kind of the one report
        const QString sqlite = QStringLiteral("sqlite:") + QDir::temp().filePath(QStringLiteral("kalmor-nao-existe.sqlite"));
        QTest::newRow("wrong password") << "" << "KALMOR/errada" << int(ShownThing::Box);
        QTest::newRow("database not available") << sqlite << QStringLiteral("KALMOR/secret") << int(ShownThing::Box);
        QTest::newRow("unknown alias") << "alias_desconhecido" << QStringLiteral("KALMOR/secret") << int(ShownThing::ServerError);
        if (kalmor::test::TestServer::configured())
            QTest::newRow("refused by the PostgreSQL server")
                << kalmor::test::TestServer::address(QStringLiteral("postgres"))
                << "kalmor_ninguem/errada" << int(ShownThing::Box);
    }

    void failedAttemptKeepsTheOpenDatabase()
    {
        // Guards against a logon attempt that releases the open database before it knows
        // whether the new one opens: a wrong password in the logon window would leave the
        // program without any database.
        QFETCH(QString, databaseName);
        QFETCH(QString, connect);
        QFETCH(int, report);
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
        const db::Session* session = OraSession();
        db::Database* opened = OraDatabase();
        opened->DbExecuteSQL(QStringLiteral("create table MARCA (X integer)"));
        if (report == int(ShownThing::Box))
            shown().answer(BoxAnswer::Ok);
        else
            shown().acknowledge();
        QVERIFY(!ldCreateSession(databaseName.isEmpty() ? database->address() : databaseName, connect, false));
        QCOMPARE(shown().shown().size(), 1);
        QCOMPARE(int(shown().last().kind), report);
        QCOMPARE(OraSession(), session);
        QCOMPARE(OraDatabase(), opened);
        QCOMPARE(OraDatabase()->DbExecuteSQL(QStringLiteral("insert into MARCA (X) values (1)")), 1);
    }

    void otherServerErrorGoesToServerErrorWindow()
    {
        // Guards against an unknown database name being reported as a wrong password.
        shown().acknowledge();
        QVERIFY(!ldCreateSession(QStringLiteral("alias_desconhecido"), database->connect(), false));
        QCOMPARE(shown().shown().size(), 1);
        const ShownThing& report = shown().last();
        QCOMPARE(report.kind, ShownThing::ServerError);
        QCOMPARE(report.serverError.moduleFile, QStringLiteral("LD.BAS"));
        QCOMPARE(report.serverError.routine, QStringLiteral("ldCreateSession"));
        QCOMPARE(report.serverError.errorNumber, 12154);
        QCOMPARE(report.serverError.sqlText, QString());
        QCOMPARE(report.serverError.errorPosition, 0);
        QCOMPARE(ldFailedLogonCount(), 0);
    }
};

QTEST_MAIN(TestLogon)
#include "tst_Logon.moc"
