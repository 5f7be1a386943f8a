// Server errors as the program reads them: Oracle numbers and texts, positions in the
// statement as written, named constraints, and no transaction left open by a failure.

#include "DbTestDatabase.h"
#include "util/VbError.h"

#include <QtTest>

using namespace kalmor;

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void statementErrors_data();
    void statementErrors();
    void successClearsTheLastError_data();
    void successClearsTheLastError();
    void zeroCharacterInABoundValue();
    void numberTooLargeForItsColumn();
    void failedStatementsLeaveNoTransactionOpen();
    void queryFailingAfterItsFirstRows();
    void statementsRunAgainAfterTheSchemaChanges();
    void openErrors();
};

void TestErrors::statementErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<int>("position");   // -1: not checked
    QTest::newRow("unknown table") << "select * from NAO_EXISTE" << 942 << "ORA-00942: table or view does not exist" << 14;
    QTest::newRow("faulty name after rewritten constructs")
        << "select OBR_SEQ_GERAL.currval, 'a' || 'b', NAOEXISTE from dual" << 904
        << "ORA-00904: \"NAOEXISTE\": invalid identifier" << 42;
    QTest::newRow("accented text before the faulty name")
        << "select 'ação é' A, SIGLAX from OBR_OBRIGACAO_FISCAL" << 904 << "ORA-00904: \"SIGLAX\": invalid identifier" << 19;
    QTest::newRow("syntax error after accents") << "select 'ção' from dual wher x" << 933 << "ORA-00933: SQL command not properly ended" << 28;
    QTest::newRow("not a statement") << "selec 1 from dual" << 900 << "ORA-00900: invalid SQL statement" << 0;
    QTest::newRow("named unique key")
        << "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (12, 'E1', 1)" << 1
        << "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated" << -1;
    QTest::newRow("parent key not found")
        << "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (12, 'E9', 1)" << 2291
        << "ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found" << -1;
    QTest::newRow("child record found") << "delete from OBR_OBR_EST where ID = 10" << 2292
        << "ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found" << -1;
    QTest::newRow("application error from a trigger comes behind 604")
        << "insert into SALDO (ID, VALOR) values (1, -5)" << 604 << "ORA-00604: error occurred at recursive SQL level 1" << -1;
    QTest::newRow("unbound variable") << "select 1 from dual where 1 = :X9" << 1008 << "ORA-01008: not all variables bound" << -1;
    QTest::newRow("wrong argument count in a block")
        << "BEGIN rpad('a');END;" << 6550 << "ORA-06550: line 1, column 7:" << -1;
    QTest::newRow("unknown procedure in a block") << "Begin NAO_EXISTE('a'); End;" << 6550 << "ORA-06550: line 1, column 7:" << -1;
    QTest::newRow("unknown table in a block") << "Begin Insert Into nada (a) Values (1); commit; End;" << 6550 << "ORA-06550: line 1, column 7:" << -1;
    QTest::newRow("two statements in one call") << "select 1 from dual; delete from SALDO" << 911 << "ORA-00911: invalid character" << -1;
    QTest::newRow("bad date format") << "alter session set NLS_DATE_FORMAT = 'XX-YY'" << 1821 << "ORA-01821: date format not recognized" << -1;
    // A zero character ends the text at the engines' interface: the statement would run cut.
    QTest::newRow("zero character in a literal")
        << QStringLiteral("select SIGLA from OBR_OBRIGACAO_FISCAL where SIGLA LIKE 'DC") + QChar(u'\0') + QStringLiteral("TF%'")
        << 911 << "ORA-00911: invalid character" << 59;
}

void TestErrors::statementErrors()
{
    // Guards against errors that reach the program without their Oracle number, text
    // or position (the server error window marks the faulty word by that position).
    QFETCH(QString, sql);
    QFETCH(int, number);
    QFETCH(QString, firstLine);
    QFETCH(int, position);
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    try {
        database->DbExecuteSQL(sql);
        QFAIL("the statement did not fail");
    } catch (const VbError& error) {
        QCOMPARE(error.number(), 440);
        QCOMPARE(error.description(), database->LastServerErrText());
    }
    QCOMPARE(database->LastServerErr(), number);
    QCOMPARE(database->LastServerErrText().section(QLatin1Char('\n'), 0, 0), firstLine);
    if (position >= 0)
        QCOMPARE(database->LastServerErrPos(), position);
    if (number == 604)
        QCOMPARE(database->LastServerErrText().section(QLatin1Char('\n'), 1, 1), QStringLiteral("ORA-20005: Saldo negativo"));
    if (QTest::currentDataTag() == QLatin1String("wrong argument count in a block"))
        QCOMPARE(database->LastServerErrText().section(QLatin1Char('\n'), 1, 1),
                 QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'RPAD'"));
    database->LastServerErrReset();
    QCOMPARE(database->LastServerErr(), 0);
}

void TestErrors::successClearsTheLastError_data()
{
    QTest::addColumn<int>("call");
    QTest::newRow("statement") << 0;
    QTest::newRow("result set") << 1;
    QTest::newRow("row written through a result set") << 2;
    QTest::newRow("transaction") << 3;
}

void TestErrors::successClearsTheLastError()
{
    // Guards against a successful call that keeps the number, text and position of an
    // earlier failure, so that a caller reading LastServerErr takes it for a server error.
    QFETCH(int, call);
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("select * from NAO_EXISTE")));
    QCOMPARE(database->LastServerErr(), 942);
    switch (call) {
    case 0:
        QCOMPARE(database->DbExecuteSQL(QStringLiteral("update SALDO set VALOR = 1")), 0);
        break;
    case 1:
        QVERIFY(!database->DbCreateDynaset(QStringLiteral("select SIGLA from OBR_OBRIGACAO_FISCAL"), 0)->Eof());
        break;
    case 2: {
        auto set = database->DbCreateDynaset(QStringLiteral("select ID, VALOR from SALDO"), 0);
        set->DbAddNew();
        set->Fields(QStringLiteral("ID")).setValue(7);
        set->Fields(QStringLiteral("VALOR")).setValue(3);
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("select * from NAO_EXISTE")));
        set->DbUpdate();
        break;
    }
    case 3:
        session.DbBeginTrans();
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("select * from NAO_EXISTE")));
        session.DbCommitTrans();
        break;
    }
    QCOMPARE(database->LastServerErr(), 0);
    QCOMPARE(database->LastServerErrText(), QString());
    QCOMPARE(database->LastServerErrPos(), 0);
}

void TestErrors::zeroCharacterInABoundValue()
{
    // Guards against a text value with a zero character that one engine stores cut short
    // and the other refuses with an error of its own: refused alike, nothing written.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->Parameters().Add(QStringLiteral("C1"), QStringLiteral("NOTA") + QChar(u'\0') + QStringLiteral("X"), 1);
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA) values (77, :C1)")));
    QCOMPARE(database->LastServerErr(), 911);
    QCOMPARE(test::DbTestDatabase::selectValue(*database, QStringLiteral("select count(*) from OBR_OBRIGACAO_FISCAL where ID = 77")).toInt(), 0);
}

void TestErrors::numberTooLargeForItsColumn()
{
    // Guards against a number the column cannot hold being reported as a date that does
    // not match its format (the server's code for it shares its first digits with theirs).
    test::DbTestDatabase fixture;
    if (!fixture.onPostgres())
        QSKIP("SQLite keeps a number of any size in an INTEGER column");
    auto database = fixture.open();
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "insert into SALDO (ID, VALOR) values (1, 99999999999)")));
    QCOMPARE(database->LastServerErr(), 1438);
    QCOMPARE(database->LastServerErrText().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
}

void TestErrors::failedStatementsLeaveNoTransactionOpen()
{
    // Guards against a failure that keeps the write lock, so that another program (or
    // the next user operation) waits for a transaction nobody will end.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    const QStringList failing = {
        "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (12, 'E1', 1)",
        "BEGIN UPDATE SALDO SET VALOR = 1; INSERT INTO SALDO (ID, VALOR) VALUES (9, -1); END;",
        "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (OBR_SEQ_GERAL.nextval, 'E9', 1)",
    };
    for (const QString& sql : failing)
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(sql));
    auto other = fixture.open();
    QCOMPARE(other->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (2, 3)")), 1);
}

void TestErrors::queryFailingAfterItsFirstRows()
{
    // Guards against the rows a query sent before it failed reaching a result set (they
    // arrive as the server sends them), and against a connection left reading them: the
    // set keeps the rows it had, the open transaction keeps its work, and the next
    // statements run.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    for (int id = 1; id <= 5; ++id)
        database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (%1, %1)").arg(id));
    const QString failing = QStringLiteral(
        "select ID, to_number(case when ID = 4 then 'x' else '1' end) N from SALDO order by ID");
    auto set = database->DbCreateDynaset(QStringLiteral("select ID, VALOR from SALDO where ID <= 2 order by ID"), 0);
    session.DbBeginTrans();
    QCOMPARE(database->DbExecuteSQL(QStringLiteral("update SALDO set VALOR = 9 where ID = 1")), 1);
    for (const int option : {0, 6}) {
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbCreateDynaset(failing, option));
        QCOMPARE(database->LastServerErr(), 1722);
    }
    set->setSql(failing);
    QVERIFY_THROWS_EXCEPTION(VbError, set->DBRefresh());
    QCOMPARE(database->LastServerErr(), 1722);
    QCOMPARE(set->RecordCount(), 2);
    QCOMPARE(set->Fields(0).Value().toLongLong(), 1);
    QCOMPARE(set->Fields().Count(), 2);

    QCOMPARE(test::DbTestDatabase::selectValue(*database, QStringLiteral("select VALOR from SALDO where ID = 1")).toInt(), 9);
    session.DbCommitTrans();
    auto other = fixture.open();
    QCOMPARE(test::DbTestDatabase::selectValue(*other, QStringLiteral("select VALOR from SALDO where ID = 1")).toInt(), 9);
    QCOMPARE(database->DbCreateDynaset(QStringLiteral("select ID from SALDO order by ID"), 0)->RecordCount(), 5);
}

void TestErrors::statementsRunAgainAfterTheSchemaChanges()
{
    // Guards against a statement kept from an earlier run that reads the columns the
    // table had then (the table widened through another connection, which the kept
    // statement only notices when it runs), or that reports a table dropped since
    // otherwise than a statement never run before (a "run" error without the position
    // where the text no longer compiles).
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    auto other = fixture.open();
    const QString read = QStringLiteral("select * from SALDO where ID = :ID");
    const QString write = QStringLiteral("update SALDO set VALOR = VALOR + 1 where ID = :ID");
    database->Parameters().Add(QStringLiteral("ID"), 1, 1);
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 5)"));
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(database->DbCreateDynaset(read, 0)->Fields().Count(), 2);
        QCOMPARE(database->DbExecuteSQL(write), 1);
    }

    other->runEngineScript(QStringLiteral("ALTER TABLE SALDO ADD COLUMN NOTA TEXT"));
    auto widened = database->DbCreateDynaset(read, 0);
    QCOMPARE(widened->Fields().Count(), 3);
    QCOMPARE(widened->Fields(1).Value().toLongLong(), 7);
    QVERIFY(widened->Fields(2).Value().isNull());
    QCOMPARE(database->DbExecuteSQL(write), 1);

    database->runEngineScript(QStringLiteral("DROP TABLE SALDO"));
    auto fresh = fixture.open();
    fresh->Parameters().Add(QStringLiteral("ID"), 1, 1);
    const std::vector<std::function<void(db::Database&)>> statements = {
        [&](db::Database& on) { on.DbCreateDynaset(read, 0); },
        [&](db::Database& on) { on.DbExecuteSQL(write); },
    };
    for (const auto& run : statements) {
        const auto failure = [&](db::Database& on) {
            try {
                run(on);
            } catch (const VbError& error) {
                return std::tuple(on.LastServerErr(), on.LastServerErrPos(), error.description());
            }
            return std::tuple(0, 0, QString());
        };
        const auto expected = failure(*fresh);
        QVERIFY(std::get<0>(expected) != 0);
        QCOMPARE(failure(*database), expected);
        QCOMPARE(failure(*database), expected);
    }
}

void TestErrors::openErrors()
{
    // Guards against logon failures that are not the numbers the logon routine acts on,
    // and against opening that creates a file or crashes on a file that is no database.
    test::DbTestDatabase fixture;
    QTemporaryDir dir;
    const QString notADatabase = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notADatabase);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case { QString database; QString connect; int number; };
    const QList<Case> cases = {
        {fixture.address(), "kalmor/wrong", 1017},
        {fixture.address(), "nobody/secret", 1017},
        {fixture.address(), "kalmor/", 1017},
        {"sqlite:" + dir.filePath("missing.sqlite"), "kalmor/secret", 1034},
        {"sqlite:" + notADatabase, "kalmor/secret", 1122},
        {"NO_SUCH_ALIAS", "kalmor/secret", 12154},
    };
    for (const Case& c : cases) {
        db::Session session;
        QVERIFY_THROWS_EXCEPTION(VbError, session.OpenDatabase(c.database, c.connect, 3));
        QCOMPARE(session.LastServerErr(), c.number);
        QVERIFY(session.LastServerErrText().startsWith(QStringLiteral("ORA-%1:").arg(c.number, 5, 10, QLatin1Char('0'))));
    }
    QVERIFY(!QFile::exists(dir.filePath("missing.sqlite")));
    db::Session session;
    QVERIFY_THROWS_EXCEPTION(VbError, session.OpenDatabase(fixture.address(), QStringLiteral("kalmor/wrong"), 3));
    QVERIFY(session.OpenDatabase(fixture.address(), QStringLiteral("KALMOR/secret"), 3));
    // A success after a refusal leaves no error behind.
    QCOMPARE(session.LastServerErr(), 0);
    QCOMPARE(session.LastServerErrText(), QString());
}

QTEST_GUILESS_MAIN(TestErrors)
#include "tst_errors.moc"
