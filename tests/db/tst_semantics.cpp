// Oracle semantics the program relies on, on a real database: the empty text is NULL,
// LIKE tells case apart, accented letters fold, dates travel as text in the session's
// date format, and a value that cannot be bound is refused cleanly.

#include "DbTestDatabase.h"
#include "db/Translator.h"
#include "util/VbError.h"

#include <QPoint>
#include <QtTest>

using namespace kalmor;

class TestSemantics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void emptyTextIsStoredAsNull();
    void values_data();
    void values();
    void concatenationRewrite();
    void datesTravelInTheSessionFormat();
    void badBindValuesFailCleanly();
};

void TestSemantics::emptyTextIsStoredAsNull()
{
    // Guards against '' stored as an empty text, which Oracle never keeps: "is null"
    // checks of the program would then miss the row.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->Parameters().Add(QStringLiteral("C1"), QString(""), 1);
    database->DbExecuteSQL(QStringLiteral("update OBR_OBRIGACAO_FISCAL set TITULO = :C1 where ID = 1"));

    auto set = database->DbCreateDynaset(QStringLiteral("select ID, TITULO from OBR_OBRIGACAO_FISCAL where ID = 2"), 0);
    set->DbEdit();
    set->Fields(QStringLiteral("TITULO")).setValue(QString(""));
    set->DbUpdate();
    set->DbAddNew();
    set->Fields(0).setValue(QStringLiteral("9"));
    set->Fields(1).setValue(QString(""));
    QVERIFY_THROWS_EXCEPTION(VbError, set->DbUpdate());   // SIGLA is NOT NULL and was not given
    QCOMPARE(database->LastServerErr(), 1400);
    set->cancelEdit();
    database->DbExecuteSQL(QStringLiteral("insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) values (9, 'X', '')"));

    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBRIGACAO_FISCAL where TITULO is null").toLongLong(), 3);   // IDs 1, 2 and 9
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBRIGACAO_FISCAL where TITULO = ''").toLongLong(), 0);
}

void TestSemantics::values_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    // LIKE tells case apart (rows: DCTF, DIRF, dirpf).
    QTest::newRow("LIKE upper") << "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA like 'DI%'" << QVariant(qint64(1));
    QTest::newRow("LIKE lower") << "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA like 'di%'" << QVariant(qint64(1));
    QTest::newRow("LIKE exact case only") << "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA like 'Dirf'" << QVariant(qint64(0));
    QTest::newRow("= tells case apart") << "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA = 'dirf'" << QVariant(qint64(0));
    // A backslash is a character like any other in a LIKE pattern: no escape character
    // unless the statement names one.
    QTest::newRow("LIKE pattern ending in a backslash") << "select count(*) from dual where 'C:\\' like '%\\'" << QVariant(qint64(1));
    QTest::newRow("LIKE backslash before %") << "select count(*) from dual where 'A\\x' like 'A\\%'" << QVariant(qint64(1));
    QTest::newRow("LIKE backslash escapes nothing") << "select count(*) from dual where 'A%' like 'A\\%'" << QVariant(qint64(0));
    QTest::newRow("NOT LIKE then another condition")
        << "select count(*) from dual where 'A%' not like 'A\\%' and 'x' like 'x'" << QVariant(qint64(1));
    QTest::newRow("LIKE with its own ESCAPE") << "select count(*) from dual where 'A%' like 'A!%' escape '!'" << QVariant(qint64(1));
    QTest::newRow("LIKE with its own ESCAPE refuses") << "select count(*) from dual where 'AB' like 'A!%' escape '!'" << QVariant(qint64(0));
    QTest::newRow("LIKE inside CASE")
        << "select CASE WHEN 'a\\b' like '%\\b' THEN 'sim' ELSE 'nao' END from dual" << QVariant("sim");
    QTest::newRow("LIKE inside a subquery")
        << "select count(*) from dual where exists (select 1 from dual where 'a\\' like '%\\')" << QVariant(qint64(1));
    QTest::newRow("LIKE with a bind || a backslash") << "select count(*) from dual where 'x\\' like :C9 || '%\\'" << QVariant(qint64(1));
    // Accented letters fold like the others.
    QTest::newRow("upper of accents") << "select upper('ação é') from dual" << QVariant("AÇÃO É");
    QTest::newRow("lower of accents") << "select lower('ÁGUA ÇÕ') from dual" << QVariant("água çõ");
    QTest::newRow("upper on a column") << "select count(*) from OBR_OBRIGACAO_FISCAL where upper(TITULO) = 'MINÚSCULAS'" << QVariant(qint64(1));
    QTest::newRow("sqlite: KALMOR_NOCASE folds accents") << "select count(*) from dual where 'ÁGUA' = 'água' collate KALMOR_NOCASE" << QVariant(qint64(1));
    QTest::newRow("sqlite: KALMOR_NOCASE keeps letters apart") << "select count(*) from dual where 'AGUA' = 'água' collate KALMOR_NOCASE" << QVariant(qint64(0));
    // || counts NULL as the empty text; an empty result is NULL.
    QTest::newRow("|| skips NULL") << "select 'a' || NULL || 'b' from dual" << QVariant("ab");
    QTest::newRow("|| of NULLs is NULL") << "select count(*) from dual where NULL || '' is null" << QVariant(qint64(1));
    QTest::newRow("|| of a null column") << "select SIGLA || '/' || TITULO from OBR_OBRIGACAO_FISCAL where ID = 2" << QVariant("DIRF/Imposto Retido");
    QTest::newRow("|| with a null bind first") << "select :C9 || SIGLA from OBR_OBRIGACAO_FISCAL where ID = 2" << QVariant("DIRF");
    QTest::newRow("|| with calls and qualified names")
        << "select rpad(OBRFIS.SIGLA, 6) || '-' || upper(OBRFIS.TITULO) from OBR_OBRIGACAO_FISCAL OBRFIS where OBRFIS.ID = 3"
        << QVariant("dirpf -MINÚSCULAS");
    QTest::newRow("|| with numbers, signs and parentheses") << "select -1 || 'x' || (2 + 3) from dual" << QVariant("-1x5");
    QTest::newRow("|| inside a call inside ||") << "select '[' || nvl(NULL || NULL, 'vazio') || ']' from dual" << QVariant("[vazio]");
    QTest::newRow("|| after CASE") << "select CASE WHEN 1 = 1 THEN 'a' END || 'b' from dual" << QVariant("ab");
    QTest::newRow("LIKE with a NULL bind || '%'") << "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA like :C9 || '%'" << QVariant(qint64(3));
    QTest::newRow("|| with a sequence") << "select 'K' || OBR_SEQ_GERAL.nextval from dual" << QVariant("K101");
}

void TestSemantics::values()
{
    // Guards against results that differ from Oracle's for the same statement.
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    if (test::onPostgres() && QByteArray(QTest::currentDataTag()).startsWith("sqlite:"))
        QSKIP("postgres: a collation of the SQLite engine");
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->Parameters().Add(QStringLiteral("C9"), QVariant(), 1);
    QVariant value;
    try {
        value = test::DbTestDatabase::selectValue(*database, sql);
    } catch (const VbError& error) {
        QFAIL(qPrintable(error.description()));
    }
    if (expected.typeId() == QMetaType::QString)
        QCOMPARE(value.toString(), expected.toString());
    else
        QCOMPARE(value, expected);
}

void TestSemantics::concatenationRewrite()
{
    // Guards against a chain cut in the wrong place (an operand split from its call,
    // qualifier or parenthesis), which would change what the statement computes.
    db::Translator translator([](const QString&) { return false; });
    auto engineText = [&](const QString& sql) { return translator.translate(sql).statements.at(0).sql.simplified(); };
    QCOMPARE(engineText("select a || b || c from t"), QStringLiteral("select ORA_CONCAT(a , b , c) from t"));
    QCOMPARE(engineText("select rpad(T.A, 2)||'-'||S.T.B x from T"), QStringLiteral("select ORA_CONCAT(rpad(T.A, 2), '-', S.T.B) x from T"));
    QCOMPARE(engineText("select f(a || b) || c from t"), QStringLiteral("select ORA_CONCAT(f(ORA_CONCAT(a , b)) , c) from t"));
    QCOMPARE(engineText("select 1 - a || b from t"), QStringLiteral("select 1 - ORA_CONCAT(a , b) from t"));
    QCOMPARE(engineText("select x from t where a like :C1 || '%'"), QStringLiteral("select x from t where a like ORA_CONCAT(:C1 , '%')"));
    QCOMPARE(engineText("select '||' from t"), QStringLiteral("select '||' from t"));
    // An error position after a rewritten chain still points into the program's text.
    const db::Translation translation = translator.translate(QStringLiteral("select a || b, zz from t"));
    const db::EngineStatement& statement = translation.statements.at(0);
    QCOMPARE(statement.positions.toOriginal(int(statement.sql.indexOf(QLatin1String("zz")))), 15);
}

void TestSemantics::datesTravelInTheSessionFormat()
{
    // Guards against dates sent as text in another format than the session's, read
    // back as texts, or stored so that they no longer compare as dates.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->DbExecuteSQL(QStringLiteral("alter session set NLS_DATE_FORMAT = 'DD-MM-YYYY'"));

    db::Parameter& day = database->Parameters().Add(QStringLiteral("D1"), QStringLiteral("05-01-2000"), 1);
    day.setServerType(db::ServerType::Date);
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select SIGLA from OBR_OBRIGACAO_FISCAL where DT_INICIO = :D1").toString(),
             QStringLiteral("DCTF"));
    day.setValue(QDate(2000, 1, 5));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBRIGACAO_FISCAL where DT_INICIO = :D1").toLongLong(), 1);

    auto set = database->DbCreateDynaset(QStringLiteral("select ID, DT_INICIO from OBR_OBRIGACAO_FISCAL where ID = 2"), 0);
    set->DbEdit();
    set->Fields(QStringLiteral("DT_INICIO")).setValue(QStringLiteral("31-12-2023"));
    set->DbUpdate();
    QCOMPARE(set->Fields(1).Value(), QVariant(QDateTime(QDate(2023, 12, 31), QTime(0, 0))));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select to_char(DT_INICIO) from OBR_OBRIGACAO_FISCAL where ID = 2").toString(),
             QStringLiteral("31-12-2023"));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select max(ID) from OBR_OBRIGACAO_FISCAL where DT_INICIO > :D1").toLongLong(), 2);

    // A text in another format is refused with Oracle's error, and nothing stays open.
    set->DbEdit();
    set->Fields(1).setValue(QStringLiteral("2023/12/31x"));
    QVERIFY_THROWS_EXCEPTION(VbError, set->DbUpdate());
    QVERIFY(database->LastServerErr() >= 1800 && database->LastServerErr() < 1900);
    set->cancelEdit();
    day.setValue(QStringLiteral("hoje"));
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("update OBR_OBRIGACAO_FISCAL set DT_INICIO = :D1")));
    QVERIFY(database->LastServerErrText().startsWith(QLatin1String("ORA-018")));
    auto other = fixture.open();
    QCOMPARE(other->DbExecuteSQL(QStringLiteral("update OBR_OBRIGACAO_FISCAL set TITULO = 'livre' where ID = 1")), 1);
}

void TestSemantics::badBindValuesFailCleanly()
{
    // Guards against a value of a type the engine cannot take crashing the call or
    // being reported as a server error (the program would then show the server window
    // without an Oracle error).
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->Parameters().Add(QStringLiteral("N1"), QPoint(1, 2), 1);
    try {
        database->DbCreateDynaset(QStringLiteral("select SIGLA from OBR_OBRIGACAO_FISCAL where ID = :N1"), 0);
        QFAIL("the bind did not fail");
    } catch (const VbError& error) {
        QCOMPARE(error.number(), 440);
        QVERIFY(error.description().startsWith(QLatin1String("OIP-04104")));
    }
    QCOMPARE(database->LastServerErr(), 0);
    // A number parameter holding a text that is no number is compared as text.
    database->Parameters(QStringLiteral("N1")).setValue(QStringLiteral("dois"));
    database->Parameters(QStringLiteral("N1")).setServerType(db::ServerType::Number);
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBRIGACAO_FISCAL where SIGLA = :N1").toLongLong(), 0);
    auto other = fixture.open();
    QCOMPARE(other->DbExecuteSQL(QStringLiteral("update OBR_OBRIGACAO_FISCAL set TITULO = 'livre' where ID = 1")), 1);
}

QTEST_GUILESS_MAIN(TestSemantics)
#include "tst_semantics.moc"
