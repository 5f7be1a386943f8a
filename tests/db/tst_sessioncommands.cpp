// The session commands of the about window's "Ambiente" tab, as the window writes them,
// on every engine: what each one does to the session, or the server's own error when it
// has no meaning on the engine.

#include "DbTestDatabase.h"
#include "TestPlaces.h"
#include "util/VbError.h"

#include <QtTest>

using namespace kalmor;

class TestSessionCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        m_places = std::make_unique<test::TestPlaces>();
    }
    void cleanup() { m_places.reset(); }

    void commandsAnswerAsTheServer_data();
    void commandsAnswerAsTheServer();
    void nlsSettingsShowInTheView_data();
    void nlsSettingsShowInTheView();
    void sqlTraceSwitchesTheTraceFile();
    void readOnlyTransactionRefusesWrites();
    void setTransactionMustComeFirst();
    void commitInProcedureCanBeDisabled();

private:
    // Runs sql; "" when it ran, else the error's text.
    static QString run(db::Database& database, const QString& sql)
    {
        try {
            database.DbExecuteSQL(sql);
            return QString();
        } catch (const VbError& error) {
            return error.description();
        }
    }
    static qint64 count(db::Database& database, const char* sql)
    {
        return test::DbTestDatabase::selectValue(database, QLatin1String(sql)).toLongLong();
    }

    std::unique_ptr<test::TestPlaces> m_places;
};

void TestSessionCommands::commandsAnswerAsTheServer_data()
{
    // expected: empty = the command runs; otherwise the first line of the error.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* tag, const char* command, const char* expected) {
        QTest::newRow(tag) << QString::fromUtf8(command) << QString::fromUtf8(expected);
    };
    row("Read Only", "Begin    Commit;    Set Transaction Read Only; End;", "");
    row("Read Write", "Begin    Commit;    Set Transaction Read Write; End;", "");
    // Executar joins the lines with blanks where the carriage returns were.
    row("Use Rollback Segment", "Begin \n   Commit; \n   Set Transaction Use Rollback Segment rbs01; \nEnd;",
        "ORA-01534: rollback segment 'RBS01' doesn't exist");
    row("SQL_TRACE FALSE", "Alter Session Set SQL_TRACE = FALSE", "");
    row("SQL_TRACE quoted", "Alter Session Set SQL_TRACE = 'false'", "");
    row("SQL_TRACE other", "Alter Session Set SQL_TRACE = 'maybe'",
        "ORA-00096: invalid value maybe for parameter sql_trace, must be from among TRUE, FALSE");
    row("GLOBAL_NAMES", "Alter Session Set GLOBAL_NAMES = TRUE", "");
    row("GLOBAL_NAMES other", "Alter Session Set GLOBAL_NAMES = 'sim'",
        "ORA-00096: invalid value sim for parameter global_names, must be from among TRUE, FALSE");
    row("OPTIMIZER_GOAL", "Alter Session Set OPTIMIZER_GOAL = 'FIRST_ROWS'", "");
    row("OPTIMIZER_GOAL other", "Alter Session Set OPTIMIZER_GOAL = 'FASTEST'",
        "ORA-00096: invalid value FASTEST for parameter optimizer_goal, must be from among FIRST_ROWS, ALL_ROWS, RULE, CHOOSE");
    row("MLS_LABEL_FORMAT", "Alter Session Set MLS_LABEL_FORMAT = 'SEN'", "ORA-02248: invalid option for ALTER SESSION");
    row("LABEL", "Alter Session Set LABEL = 'DBHIGH'", "ORA-02248: invalid option for ALTER SESSION");
    row("ADVISE COMMIT", "Alter Session ADVISE COMMIT", "");
    row("ADVISE ROLLBACK", "Alter Session ADVISE ROLLBACK", "");
    row("ADVISE NOTHING", "Alter Session ADVISE NOTHING", "");
    row("ADVISE other", "Alter Session ADVISE SOMETIMES", "ORA-00922: missing or invalid option");
    row("CLOSE DATABASE LINK", "Alter Session CLOSE DATABASE LINK matriz", "ORA-02081: database link is not open");
    row("ENABLE", "Alter Session ENABLE COMMIT IN PROCEDURE", "");
    row("ENABLE other", "Alter Session ENABLE COMMIT IN TRIGGER", "ORA-00922: missing or invalid option");
}

void TestSessionCommands::commandsAnswerAsTheServer()
{
    // Guards against a command that fails on an engine where the server would run it, one
    // that pretends to work where the server refuses it, and a failure in words other than
    // the server's. A failed command leaves no transaction open: the next write is durable.
    QFETCH(QString, command);
    QFETCH(QString, expected);
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    const QString outcome = run(*database, command);
    QCOMPARE(outcome.section(QLatin1Char('\n'), 0, 0), expected);
    if (!expected.isEmpty())
        QCOMPARE(database->LastServerErr(), expected.mid(4, 5).toInt());
    QVERIFY(!session.inTransaction());
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)"));
    auto other = fixture.open();
    QCOMPARE(count(*other, "select count(*) from SALDO"), 1);
}

void TestSessionCommands::nlsSettingsShowInTheView_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");
    QTest::newRow("language") << "NLS_LANGUAGE" << "BRAZILIAN PORTUGUESE";
    QTest::newRow("territory") << "NLS_TERRITORY" << "BRAZIL";
    QTest::newRow("date format") << "NLS_DATE_FORMAT" << "DD/MM/YYYY";
    QTest::newRow("date language") << "NLS_DATE_LANGUAGE" << "PORTUGUESE";
    QTest::newRow("numeric characters") << "NLS_NUMERIC_CHARACTERS" << ",.";
    QTest::newRow("ISO currency") << "NLS_ISO_CURRENCY" << "BRAZIL";
    QTest::newRow("currency") << "NLS_CURRENCY" << "R$";
    QTest::newRow("sort") << "NLS_SORT" << "WEST_EUROPEAN";
}

void TestSessionCommands::nlsSettingsShowInTheView()
{
    // Guards against an NLS setting that the window's "Valor Atual" never shows, or that
    // leaks into another session.
    QFETCH(QString, parameter);
    QFETCH(QString, value);
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    auto other = fixture.open();
    const QString current = QStringLiteral("Select value from v$nls_parameters Where parameter = '%1'").arg(parameter);
    const QVariant before = test::DbTestDatabase::selectValue(*database, current);
    QVERIFY(!before.toString().isEmpty());
    database->DbExecuteSQL(QStringLiteral("Alter Session Set %1 = '%2'").arg(parameter, value));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, current).toString(), value);
    QCOMPARE(test::DbTestDatabase::selectValue(*other, current), before);
}

void TestSessionCommands::sqlTraceSwitchesTheTraceFile()
{
    // Guards against SQL_TRACE = TRUE that traces nothing, and FALSE that goes on tracing.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->DbExecuteSQL(QStringLiteral("Alter Session Set SQL_TRACE = TRUE"));
    const QString trace = database->traceFilePath();
    QVERIFY(!trace.isEmpty());
    database->DbExecuteSQL(QStringLiteral("select count(*) from SALDO"));
    database->DbExecuteSQL(QStringLiteral("Alter Session Set SQL_TRACE = FALSE"));
    QVERIFY(database->traceFilePath().isEmpty());
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("select count(*) from SALDO"));
}

void TestSessionCommands::readOnlyTransactionRefusesWrites()
{
    // Guards against a read-only transaction that still writes, one that outlives its
    // transaction, and a refused write that leaves part of its block behind.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);

    const QString refused = run(*database, QStringLiteral(
        "Begin Commit; Set Transaction Read Only; insert into SALDO (ID, VALOR) values (1, 1); End;"));
    QCOMPARE(refused, QStringLiteral("ORA-01456: may not perform insert/delete/update operation inside a READ ONLY "
                                     "transaction\nORA-06512: at line 1"));
    QCOMPARE(count(*database, "select count(*) from SALDO"), 0);
    // The block's transaction ended with it.
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)"));

    // In the session's transaction it lasts until the commit or rollback.
    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("Set Transaction Read Only"));
    QVERIFY(run(*database, QStringLiteral("update SALDO set VALOR = 2")).startsWith(QLatin1String("ORA-01456:")));
    QCOMPARE(database->LastServerErr(), 1456);
    QCOMPARE(count(*database, "select VALOR from SALDO"), 1);
    session.DbRollBack();
    database->DbExecuteSQL(QStringLiteral("update SALDO set VALOR = 3"));

    // Outside a transaction the statement is a transaction of its own, over on return.
    database->DbExecuteSQL(QStringLiteral("Set Transaction Read Only"));
    database->DbExecuteSQL(QStringLiteral("update SALDO set VALOR = 4"));
    QCOMPARE(count(*fixture.open(), "select VALOR from SALDO"), 4);
}

void TestSessionCommands::setTransactionMustComeFirst()
{
    // Guards against SET TRANSACTION accepted in the middle of a transaction, which on the
    // server fails; the Commit the window writes before it is what makes it first.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    const QString refused = run(*database, QStringLiteral(
        "Begin insert into SALDO (ID, VALOR) values (1, 1); Set Transaction Read Only; End;"));
    QCOMPARE(refused, QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction\n"
                                     "ORA-06512: at line 1"));
    QCOMPARE(count(*database, "select count(*) from SALDO"), 0);
    QCOMPARE(run(*database, QStringLiteral(
                 "Begin insert into SALDO (ID, VALOR) values (1, 1); Commit; Set Transaction Read Only; End;")),
             QString());
    QCOMPARE(count(*fixture.open(), "select count(*) from SALDO"), 1);

    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("update SALDO set VALOR = 2"));
    QVERIFY(run(*database, QStringLiteral("Set Transaction Read Write")).startsWith(QLatin1String("ORA-01453:")));
    session.DbCommitTrans();
    QCOMPARE(count(*fixture.open(), "select VALOR from SALDO"), 2);
}

void TestSessionCommands::commitInProcedureCanBeDisabled()
{
    // Guards against DISABLE COMMIT IN PROCEDURE that lets a block commit anyway, and
    // ENABLE that does not give it back.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->DbExecuteSQL(QStringLiteral("Alter Session DISABLE COMMIT IN PROCEDURE"));
    QCOMPARE(run(*database, QStringLiteral("Begin    Commit;    Set Transaction Read Only; End;")),
             QStringLiteral("ORA-00034: cannot COMMIT in current PL/SQL session\nORA-06512: at line 1"));
    QCOMPARE(run(*database, QStringLiteral("Begin insert into SALDO (ID, VALOR) values (1, 1); Rollback; End;")),
             QStringLiteral("ORA-00034: cannot ROLLBACK in current PL/SQL session\nORA-06512: at line 1"));
    QCOMPARE(count(*database, "select count(*) from SALDO"), 0);
    database->DbExecuteSQL(QStringLiteral("Alter Session ENABLE COMMIT IN PROCEDURE"));
    QCOMPARE(run(*database, QStringLiteral("Begin    Commit;    Set Transaction Read Only; End;")), QString());
}

QTEST_MAIN(TestSessionCommands)
#include "tst_sessioncommands.moc"
