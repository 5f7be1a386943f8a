// The Oracle dialect on a real database: every construct of the closed set, run as the
// program writes it.

#include "DbTestDatabase.h"
#include "db/Translator.h"
#include "util/Clock.h"
#include "util/VbError.h"

#include <QtTest>

using namespace kalmor;

class TestDialect : public QObject {
    Q_OBJECT
private slots:
    // Global data for the whole class: every test function below runs once for each row that
    // test::addEngineRows adds, and init and cleanup run around each of those runs.
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }
    // Gives Clock a null QDateTime after every test function, so that the fixed moment set by
    // constructs, or by its data function, is replaced before the next test runs.
    void cleanup() { Clock::setFixedNow(QDateTime()); }

    void constructs_data();
    void constructs();
    void blocksRunStatementByStatement();
    void dottedProcedureNamesAndTextOutsideTheSetPassThrough();
    void sqlTraceWritesTheSessionMarker();
    void sequenceColumnIsNamedNextval();
};

// Each row pairs one statement with the first value it must return. The binds N1 = 2 and C1 = 'DI'
// used by some rows are added in constructs, not here. Numeric expectations are qint64, so
// constructs compares those rows by QVariant, while text rows are compared as strings.
void TestDialect::constructs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    const QDateTime fixed(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The statement writes the bind in lower case as :n1, but constructs adds it as N1 with the
    // value 2. The expected DIRF therefore only comes back if bind names match in any case.
    QTest::newRow("bind :NAME any case") << "select SIGLA from OBR_OBRIGACAO_FISCAL where ID = :n1" << QVariant("DIRF");
    QTest::newRow("'' is NULL") << "select count(*) from dual where '' is null" << QVariant(qint64(1));
    QTest::newRow("dual") << "select dummy from dual" << QVariant("X");
    QTest::newRow("sys.dual") << "select 7 from sys.dual" << QVariant(qint64(7));
    QTest::newRow("nextval") << "SELECT OBR_SEQ_GERAL.nextval from sys.dual" << QVariant(qint64(101));
    QTest::newRow("userenv") << "select count(*) from dual where userenv('sessionid') > 0" << QVariant(qint64(1));
    // rpad pads to a length in characters: 'AB' becomes 'AB' plus three spaces, and the appended
    // '|' makes the padding visible in the result.
    QTest::newRow("rpad") << "select rpad('AB', 5) || '|' from dual" << QVariant("AB   |");
    QTest::newRow("RPAD cuts") << "select RPAD('ABCDEF', 3) from dual" << QVariant("ABC");
    // The two-character filler repeats and is cut to fit: five filler characters, "ababa",
    // followed by '7', give a length of 6.
    QTest::newRow("lpad with a filler of two") << "select lpad('7', 6, 'ab') from dual" << QVariant("ababa7");
    // 'Ção' is three characters even though its UTF-8 form takes more bytes, so exactly two dots
    // are added; counting bytes would give fewer.
    QTest::newRow("rpad counts accented letters once") << "select rpad('Ção', 5, '.') || '|' from dual" << QVariant("Ção..|");
    QTest::newRow("lpad with an accented filler") << "select lpad('x', 3, 'é') from dual" << QVariant("ééx");
    QTest::newRow("rpad cuts accented text") << "select rpad('Ações', 3) from dual" << QVariant("Açõ");
    // NULL adds nothing to the chain and the number 12 joins as text, so the four operands give
    // "N12ã".
    QTest::newRow("|| skips NULL, keeps numbers and accents") << "select 'N' || 12 || null || 'ã' from dual" << QVariant("N12ã");
    QTest::newRow("|| of nothing is NULL") << "select count(*) from dual where ('' || null) is null" << QVariant(qint64(1));
    QTest::newRow("decode match") << "select decode('B', 'A', 'um', 'B', 'dois', 'outro') from dual" << QVariant("dois");
    QTest::newRow("decode default") << "select decode('Z', 'A', 'um', 'outro') from dual" << QVariant("outro");
    // decode matches a NULL argument against a NULL search value, which a plain equality test
    // would not do.
    QTest::newRow("decode null matches null") << "select decode(null, null, 'nulo', 'x') from dual" << QVariant("nulo");
    QTest::newRow("to_char date with format") << "select to_char(DT_INICIO, 'DD/MM/YYYY') from OBR_OBRIGACAO_FISCAL where ID = 1" << QVariant("05/01/2000");
    // With no format, the date is written as DD-MON-RR. The row reading v$nls_parameters below
    // expects that same format, so 5 January 2000 is written as 05-JAN-00.
    QTest::newRow("to_char date default format") << "select to_char(DT_INICIO) from OBR_OBRIGACAO_FISCAL where ID = 1" << QVariant("05-JAN-00");
    // SYSDATE reads the moment fixed through Clock, 2024-03-05 14:07:09, so the expected text
    // holds whenever the test runs.
    QTest::newRow("SYSDATE") << "select to_char(SYSDATE, 'DD-MM-YYYY HH24:MI:SS') from dual" << QVariant("05-03-2024 14:07:09");
    QTest::newRow("TRUNC(SYSDATE)") << "select to_char(TRUNC(SYSDATE), 'HH24:MI') from dual" << QVariant("00:00");
    QTest::newRow("TRUNC compares dates") << "select count(*) from OBR_OBRIGACAO_FISCAL where TRUNC(SYSDATE) >= TRUNC(DT_INICIO)" << QVariant(qint64(1));
    // instr counts from 1: "ha" starts at the fourth character of 'senha123'.
    QTest::newRow("instr") << "select instr('senha123', 'ha') from dual" << QVariant(qint64(4));
    // The search starts at position 2, so the first "ab" at 1 is skipped and the second one, at 3,
    // is found.
    QTest::newRow("instr from position") << "select instr('abab', 'ab', 2) from dual" << QVariant(qint64(3));
    QTest::newRow("rownum = 1") << "Select SIGLA from OBR_OBRIGACAO_FISCAL where rownum = 1" << QVariant("DCTF");
    // ROWNUM sits behind an AND inside a subquery. Of the rows with ID > 1, only one may pass, so
    // the outer count is 1.
    QTest::newRow("rownum with AND") << "Select count(*) from (select ID from OBR_OBRIGACAO_FISCAL where ID > 1 and rownum <= 1)" << QVariant(qint64(1));
    // SYSDATE is written without parentheses, the form the translator's parameterless check
    // completes to a call.
    QTest::newRow("function without parentheses") << "Select to_char(SYSDATE, 'YYYY') From dual" << QVariant("2024");
    QTest::newRow("USER_TAB_COLUMNS") << "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'SIGLA' AND TABLE_NAME = 'OBR_OBRIGACAO_FISCAL'" << QVariant(qint64(1));
    QTest::newRow("USER_TAB_COLUMNS missing column") << "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'IND_USA_AD' AND TABLE_NAME = 'OBR_OBRIGACAO_FISCAL'" << QVariant(qint64(0));
    QTest::newRow("v$version") << "Select count(*) from v$version where banner like 'Oracle%'" << QVariant(qint64(1));
    QTest::newRow("v$nls_parameters") << "Select value from v$nls_parameters Where parameter = 'NLS_DATE_FORMAT'" << QVariant("DD-MON-RR");
    // The bind C1 = 'DI' joined with '%' gives the pattern 'DI%', which matches the one row whose
    // SIGLA is DIRF.
    QTest::newRow("LIKE with bind and ||") << "select count(*) from OBR_OBRIGACAO_FISCAL OBRFIS where OBRFIS.SIGLA LIKE :C1 || '%'" << QVariant(qint64(1));
    // constructs sets this same moment again before each row runs, and cleanup clears it after the
    // test function.
    Clock::setFixedNow(fixed);
}

void TestDialect::sequenceColumnIsNamedNextval()
{
    // Guards against the key routine failing to find the field "NEXTVAL" because the
    // column carried the engine's rewritten expression as its name.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    auto set = database->DbCreateDynaset(QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual"), 0);
    // The field is looked up by the name NEXTVAL. The translator adds that name with AS NEXTVAL
    // when the sequence call is a whole select item.
    const qint64 first = set->Fields(QStringLiteral("NEXTVAL")).Value().toLongLong();
    // With an alias of its own, the column keeps KEY as its name. The sequence has advanced once
    // since the first query, so the value is first + 1.
    auto aliased = database->DbCreateDynaset(
        QStringLiteral("select OBR_SEQ_GERAL.nextval KEY, 1 from dual"), 0);
    QCOMPARE(aliased->Fields(QStringLiteral("KEY")).Value().toLongLong(), first + 1);
}

void TestDialect::constructs()
{
    // Guards against a construct of the program's statements that the engine cannot run
    // or that gives another result than Oracle would.
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    // Fixes the clock for every row, so the SYSDATE and TRUNC rows compare against known dates.
    Clock::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    // Both binds are added for every row; only the :n1 row and the LIKE row use them.
    database->Parameters().Add(QStringLiteral("N1"), 2, 1);
    database->Parameters().Add(QStringLiteral("C1"), QStringLiteral("DI"), 1);
    QVariant value;
    // A VbError is turned into QFAIL with its description, so an engine failure names the reason
    // instead of escaping the test as an exception.
    try {
        value = test::DbTestDatabase::selectValue(*database, sql);
    } catch (const VbError& error) {
        QFAIL(qPrintable(error.description()));
    }
    // Text rows compare through toString, whatever variant type the engine returns. Numeric rows
    // compare the whole QVariant against the qint64 from the data table.
    if (expected.typeId() == QMetaType::QString)
        QCOMPARE(value.toString(), expected.toString());
    else
        QCOMPARE(value, expected);
}

void TestDialect::blocksRunStatementByStatement()
{
    // Guards against blocks that are sent to the engine whole, lose statements after the
    // first, or leave a COMMIT inside them out.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    // The semicolons have no spaces after them. If the second UPDATE were lost, ID 2 would keep
    // its old TITULO and the check below would fail.
    database->DbExecuteSQL(QStringLiteral(
        "BEGIN UPDATE OBR_OBRIGACAO_FISCAL SET TITULO = 'x' WHERE ID = 1;UPDATE OBR_OBRIGACAO_FISCAL SET TITULO = 'y' WHERE ID = 2;COMMIT;END;"));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select TITULO from OBR_OBRIGACAO_FISCAL where ID = 2").toString(), QStringLiteral("y"));
    // The extra spaces inside the INSERT must not stop the block from being split. The committed
    // row is read back as 5 at the end of the test.
    database->DbExecuteSQL(QStringLiteral("Begin Insert Into SALDO   (ID, VALOR) Values   (1,    5); commit; End;"));
    // The DECLARE block only has to run without throwing; no value from it is checked.
    database->DbExecuteSQL(QStringLiteral("Declare return_value Boolean; Begin return_value := rpad('a', 2); End;"));
    database->DbExecuteSQL(QStringLiteral("Begin    Commit;    Set Transaction Read Only; End;"));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select VALOR from SALDO").toLongLong(), 5);
}

void TestDialect::dottedProcedureNamesAndTextOutsideTheSetPassThrough()
{
    // Guards against a procedure of a package called under another name than the
    // engine registers, and against rewriting text inside literals or comments.
    db::Translator translator([](const QString& name) { return name == QLatin1String("TVK_SEGURANCA_DESATIVADA"); });
    // Returns the engine SQL of one translated statement. The BEGIN block below splits into three
    // statements, with the UPDATE at index 1 between the two procedure calls.
    auto first = [&](const QString& sql, int index = 0) { return translator.translate(sql).statements.at(index).sql; };
    QCOMPARE(first("BEGIN TVK_USUARIO_PKG.DISABLE;UPDATE T SET A = 1;TVK_USUARIO_PKG.ENABLE;END;", 0),
             QStringLiteral("SELECT TVK_USUARIO_PKG_DISABLE()"));
    QCOMPARE(first("BEGIN TVK_USUARIO_PKG.DISABLE;UPDATE T SET A = 1;TVK_USUARIO_PKG.ENABLE;END;", 2),
             QStringLiteral("SELECT TVK_USUARIO_PKG_ENABLE()"));
    // The '' arguments inside the call become NULL, while the quoted 'U', 'P', 'TARVIS' and 'PC'
    // stay as written.
    QCOMPARE(first("BEGIN TVK_CONECTA_USUARIO('U','P', 'TARVIS', '', '', 'PC');END;"),
             QStringLiteral("SELECT TVK_CONECTA_USUARIO('U','P', 'TARVIS', NULL, NULL, 'PC')"));
    QCOMPARE(first("Select tvk_seguranca_desativada From dual"), QStringLiteral("Select tvk_seguranca_desativada() From dual"));
    QCOMPARE(first("select ':N1 sys.dual', \"dual\" /* X.nextval */ from T"),
             QStringLiteral("select ':N1 sys.dual', \"dual\" /* X.nextval */ from T"));
    // The rownum pass leaves the whitespace of the tokens it removes, so the text is compared
    // after simplified().
    QCOMPARE(first("select a from t where rownum = 1").simplified(), QStringLiteral("select a from t LIMIT 1"));
    QCOMPARE(first("select * from (select a from t where b = 1 and rownum <= 2) x").simplified(),
             QStringLiteral("select * from (select a from t where b = 1 LIMIT 2 ) x"));
}

void TestDialect::sqlTraceWritesTheSessionMarker()
{
    // Guards against a trace that is not written, or lacks the statements that let
    // support find the session's file.
    test::DbTestDatabase fixture;
    QTemporaryDir profile;
    // Set before the database opens. The check further down only pins the trace file's name, which
    // ends with kalmor_ followed by the session id.
    qputenv("KALMOR_PROFILE_DIR", profile.path().toUtf8());
    auto database = fixture.open();
    database->DbExecuteSQL(QStringLiteral("alter session set sql_trace = True"));
    const qint64 sid = test::DbTestDatabase::selectValue(*database, "select userenv('sessionid') from dual").toLongLong();
    // The marker appears both in a comment and in a literal of the statement. The trace must
    // contain the text "sessionid=<sid>" for the check below to pass.
    test::DbTestDatabase::selectValue(*database, QStringLiteral("select /*sessionid=%1*/ 'sessionid=%1' from dual").arg(sid));
    QFile trace(database->traceFilePath());
    QVERIFY(trace.fileName().endsWith(QStringLiteral("kalmor_%1.trc").arg(sid)));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains(QStringLiteral("sessionid=%1").arg(sid).toUtf8()));
    // Clears the variable at the end of the test function.
    qunsetenv("KALMOR_PROFILE_DIR");
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
