// Statements a connection keeps ready to run again: they must stay right when their table
// changes under them, when many texts come and go, and when a result set adds a row the
// database completes (defaults, triggers).

#include "DbTestDatabase.h"
#include "util/VbError.h"

#include <QtTest>

using namespace kalmor;

namespace {

enum class Where { Outside, FirstInTransaction, AfterWriteInTransaction };

qint64 count(db::Database& database, const QString& sql)
{
    return test::DbTestDatabase::selectValue(database, sql).toLongLong();
}

} // namespace

Q_DECLARE_METATYPE(Where)

class TestKeptStatements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void statementFollowsItsTable_data();
    void statementFollowsItsTable();
    void manyTextsComeAndGo();
    void addedRowShowsWhatTheDatabaseFilledIn();
};

void TestKeptStatements::statementFollowsItsTable_data()
{
    QTest::addColumn<bool>("changedHere");
    QTest::addColumn<Where>("where");
    QTest::newRow("other connection, outside a transaction") << false << Where::Outside;
    QTest::newRow("other connection, first in a transaction") << false << Where::FirstInTransaction;
    QTest::newRow("other connection, after a write") << false << Where::AfterWriteInTransaction;
    QTest::newRow("this connection, outside a transaction") << true << Where::Outside;
    QTest::newRow("this connection, after a write") << true << Where::AfterWriteInTransaction;
}

void TestKeptStatements::statementFollowsItsTable()
{
    // Guards against a statement kept from before its table gained a column: it must read
    // the table as it is now, without an error, and without undoing the transaction's
    // earlier work while it gets ready again.
    QFETCH(bool, changedHere);
    QFETCH(Where, where);
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 5)"));
    const QString everything = QStringLiteral("select * from SALDO where ID = 1");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(database->DbCreateDynaset(everything, 0)->Fields().Count(), 2);

    if (changedHere)
        database->DbExecuteSQL(QStringLiteral("alter table SALDO add NOTA integer"));
    else
        fixture.runScript({QStringLiteral("ALTER TABLE SALDO ADD NOTA INTEGER"),
                           QStringLiteral("ALTER TABLE SALDO ADD NOTA INTEGER")});
    if (where != Where::Outside)
        session.DbBeginTrans();
    if (where == Where::AfterWriteInTransaction)
        database->DbExecuteSQL(QStringLiteral("insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (60, 'E2', 3)"));

    auto set = database->DbCreateDynaset(everything, 0);
    QCOMPARE(set->Fields().Count(), 3);
    QCOMPARE(set->Fields(QStringLiteral("VALOR")).Value(), QVariant(qint64(5)));
    QVERIFY(set->Fields(QStringLiteral("NOTA")).Value().isNull());
    if (where == Where::Outside)
        return;
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR, NOTA) values (2, 6, 7)"));
    session.DbCommitTrans();
    QCOMPARE(count(*other, QStringLiteral("select count(*) from SALDO where NOTA = 7")), 1);
    QCOMPARE(count(*other, QStringLiteral("select count(*) from OBR_OBR_EST where ID = 60")),
             where == Where::AfterWriteInTransaction ? 1 : 0);
}

void TestKeptStatements::manyTextsComeAndGo()
{
    // Guards against a connection that forgets the wrong statement once it keeps too many
    // (a text answered by another one's statement, or by one no longer there), outside a
    // transaction and inside one, where a failure would also undo the work before it.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    const auto value = [&](int n) {
        return count(*database, QStringLiteral("select ID + %1 from OBR_OBRIGACAO_FISCAL where ID = 1").arg(n));
    };
    for (int n = 0; n < 300; ++n)
        QCOMPARE(value(n), n + 1);
    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)"));
    for (int n = 299; n >= 0; n -= 7)
        QCOMPARE(value(n), n + 1);
    for (int n = 0; n < 300; n += 3)
        QCOMPARE(value(n), n + 1);
    session.DbCommitTrans();
    QCOMPARE(count(*other, QStringLiteral("select count(*) from SALDO")), 1);
}

void TestKeptStatements::addedRowShowsWhatTheDatabaseFilledIn()
{
    // Guards against a result set that shows an added row as it was typed rather than as
    // stored: a column left out takes its default, a trigger rewrites a value (PostgreSQL;
    // SQLite triggers cannot change the row being inserted), a number typed as text is a
    // number; and the row must still be found again by its identity for an edit.
    test::DbTestDatabase fixture;
    fixture.runScript(
        {QStringLiteral("CREATE TABLE NOTA(ID INTEGER PRIMARY KEY, SITUACAO TEXT DEFAULT 'P', NOME TEXT);"),
         QStringLiteral("CREATE TABLE NOTA(ID INTEGER PRIMARY KEY, SITUACAO TEXT DEFAULT 'P', NOME TEXT);"
                        "CREATE FUNCTION NOTA_NOME() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN NEW.NOME := upper(NEW.NOME); RETURN NEW; END $$;"
                        "CREATE TRIGGER NOTA_NOME BEFORE INSERT OR UPDATE ON NOTA"
                        " FOR EACH ROW EXECUTE FUNCTION NOTA_NOME();")});
    db::Session session;
    auto database = fixture.open(&session);
    auto set = database->DbCreateDynaset(QStringLiteral("SELECT NOME, ID, SITUACAO FROM NOTA"), 0);
    const QString typed = QStringLiteral("dctf");
    const QString stored = fixture.onPostgres() ? QStringLiteral("DCTF") : typed;
    for (const bool inTransaction : {false, true}) {
        if (inTransaction)
            session.DbBeginTrans();
        const int id = inTransaction ? 2 : 1;
        set->DbAddNew();
        set->Fields(0).setValue(typed);
        set->Fields(1).setValue(QString::number(id));
        set->DbUpdate();
        set->setBookmark(set->LastModified());
        QCOMPARE(set->Fields(0).Value(), QVariant(stored));
        QCOMPARE(set->Fields(1).Value(), QVariant(qint64(id)));
        QCOMPARE(set->Fields(2).Value(), QVariant(QStringLiteral("P")));
        set->DbEdit();
        set->Fields(2).setValue(QStringLiteral("E"));
        set->DbUpdate();
        QCOMPARE(set->Fields(2).Value(), QVariant(QStringLiteral("E")));
        if (inTransaction)
            session.DbCommitTrans();
    }
    QCOMPARE(count(*database, QStringLiteral("select count(*) from NOTA where SITUACAO = 'E' and NOME = '%1'").arg(stored)), 2);
}

QTEST_GUILESS_MAIN(TestKeptStatements)
#include "tst_keptstatements.moc"
