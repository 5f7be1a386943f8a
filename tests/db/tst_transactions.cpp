// Transactions, sequences and updatable result sets on a real database file.

#include "DbTestDatabase.h"
#include "util/VbError.h"

#include <QtTest>

using namespace kalmor;

class TestTransactions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void durableOutsideTransactionAndRolledBackInside();
    void failedStatementInsideATransactionUndoesOnlyItself();
    void sequencesAreNotTransactional();
    void sequenceStepNestedInAnotherKeepsItsOwnValue();
    void failureAfterQueriesAloneUndoesOnlyItself();
    void updatableResultSet();
    void resultSetWritesFollowItsStatement();
    void resultSetOutlivesItsDatabaseCleanly();
};

void TestTransactions::durableOutsideTransactionAndRolledBackInside()
{
    // Guards against writes that another connection cannot see on return, a rollback
    // that keeps them, and a second transaction opened inside the first.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)"));
    QCOMPARE(test::DbTestDatabase::selectValue(*other, "select count(*) from SALDO").toLongLong(), 1);

    session.DbBeginTrans();
    QVERIFY_THROWS_EXCEPTION(VbError, session.DbBeginTrans());
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (2, 2)"));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from SALDO").toLongLong(), 2);
    session.DbRollBack();
    QCOMPARE(test::DbTestDatabase::selectValue(*other, "select count(*) from SALDO").toLongLong(), 1);

    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("BEGIN UPDATE SALDO SET VALOR = 7;COMMIT;END;"));
    session.DbCommitTrans();
    QCOMPARE(test::DbTestDatabase::selectValue(*other, "select VALOR from SALDO").toLongLong(), 7);
    QVERIFY_THROWS_EXCEPTION(VbError, session.DbCommitTrans());
}

void TestTransactions::failedStatementInsideATransactionUndoesOnlyItself()
{
    // Guards against a failed statement that takes the whole transaction with it (a server
    // that refuses every later statement, or a commit that silently rolls back), and
    // against a session setting undone by a rollback.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    const auto insert = [&](int id) {
        return database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (%1, 1)").arg(id));
    };
    session.DbBeginTrans();
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (9, -1)")));
    QCOMPARE(insert(1), 1);
    QVERIFY_THROWS_EXCEPTION(VbError, insert(1));
    QCOMPARE(database->LastServerErr(), 1);
    QCOMPARE(insert(2), 1);
    database->DbExecuteSQL(QStringLiteral("alter session set NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    session.DbCommitTrans();
    QCOMPARE(test::DbTestDatabase::selectValue(*other, "select count(*) from SALDO").toLongLong(), 2);

    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("alter session set NLS_DATE_FORMAT = 'DD-MM-YYYY'"));
    QCOMPARE(insert(3), 1);
    session.DbRollBack();
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from SALDO").toLongLong(), 2);
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select value from v$nls_parameters where parameter = 'NLS_DATE_FORMAT'").toString(),
             QStringLiteral("DD-MM-YYYY"));
}

void TestTransactions::sequencesAreNotTransactional()
{
    // Guards against a key handed out twice: after a rollback, after a failed insert,
    // or to two connections of the same file.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    const QString next = QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual");
    QSet<qint64> keys;
    auto take = [&](db::Database& db) {
        const qint64 key = test::DbTestDatabase::selectValue(db, next).toLongLong();
        QVERIFY2(!keys.contains(key), qPrintable(QString::number(key)));
        keys.insert(key);
    };
    session.DbBeginTrans();
    take(*database);
    session.DbRollBack();
    take(*database);
    take(*other);
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (OBR_SEQ_GERAL.nextval, 'E9', 1)")));
    session.DbBeginTrans();
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (OBR_SEQ_GERAL.nextval, 'E9', 1)")));
    session.DbRollBack();
    take(*database);
    QCOMPARE(keys.size(), 4);
    QCOMPARE(*std::max_element(keys.begin(), keys.end()), 106);   // 101..106, two used by failed inserts
}

void TestTransactions::sequenceStepNestedInAnotherKeepsItsOwnValue()
{
    // Guards against a key taken from the value of another sequence stepped inside the
    // same step (here by a trigger of the file's sequence table).
    test::DbTestDatabase fixture;
    if (fixture.onPostgres())
        QSKIP("the sequence table belongs to the SQLite engine");
    fixture.runScript({QStringLiteral(
        "INSERT INTO ORA_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY) VALUES ('SEQ_B', 500, 1);"
        "CREATE TRIGGER SEQ_B_TOO AFTER UPDATE ON ORA_SEQUENCES WHEN NEW.NAME = 'OBR_SEQ_GERAL'"
        " BEGIN SELECT ORA_NEXTVAL('SEQ_B'); END;"), QString()});
    auto database = fixture.open();
    const auto value = [&](const char* sql) {
        return test::DbTestDatabase::selectValue(*database, QString::fromLatin1(sql)).toLongLong();
    };
    QCOMPARE(value("SELECT OBR_SEQ_GERAL.nextval from sys.dual"), 101);
    QCOMPARE(value("SELECT SEQ_B.currval from sys.dual"), 501);
    QCOMPARE(value("SELECT OBR_SEQ_GERAL.nextval from sys.dual"), 102);
    QCOMPARE(value("SELECT SEQ_B.nextval from sys.dual"), 503);
}

void TestTransactions::failureAfterQueriesAloneUndoesOnlyItself()
{
    // Guards against a transaction that has only read so far (a key taken from the
    // sequence) losing its way when the next statement fails: the failure undoes only
    // itself, the key is neither given again nor forgotten by CURRVAL, and the
    // transaction carries on to its commit.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    auto other = fixture.open();
    const QString next = QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual");
    const QString link = QStringLiteral("insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (%1, '%2', 3)");
    session.DbBeginTrans();
    const qint64 key = test::DbTestDatabase::selectValue(*database, next).toLongLong();
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(link.arg(key).arg(QStringLiteral("E9"))));
    QCOMPARE(database->LastServerErr(), 2291);
    QCOMPARE(database->DbExecuteSQL(link.arg(key).arg(QStringLiteral("E2"))), 1);
    QCOMPARE(test::DbTestDatabase::selectValue(*database, QStringLiteral("SELECT OBR_SEQ_GERAL.currval from sys.dual")).toLongLong(), key);
    session.DbCommitTrans();
    QCOMPARE(test::DbTestDatabase::selectValue(*other, QStringLiteral("select count(*) from OBR_OBR_EST where ID = %1").arg(key)).toLongLong(), 1);
    QVERIFY(test::DbTestDatabase::selectValue(*other, next).toLongLong() > key);
}

void TestTransactions::updatableResultSet()
{
    // Guards against the writes of the obligations block going wrong: a new row not
    // found again by LastModified, text not converted to the column's type, a delete
    // that removes another row, a refresh that invalidates the kept field objects.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    database->Parameters().Add(QStringLiteral("N1"), QVariant(), 1).setServerType(db::ServerType::Number);
    auto base = database->DbCreateDynaset(QStringLiteral("SELECT OBRFIS_ID , EST_CODIGO , ID  FROM OBR_OBR_EST WHERE ID = :N1"), 2);
    QVERIFY(base->Eof());
    db::Field& obrfis = base->Fields(0);
    QCOMPARE(base->Fields(QStringLiteral("est_codigo")).Name(), QStringLiteral("EST_CODIGO"));

    session.DbBeginTrans();
    base->DbAddNew();
    base->Fields(0).setValue(QStringLiteral("3"));
    base->Fields(1).setValue(QStringLiteral("E2"));
    base->Fields(2).setValue(QStringLiteral("55"));
    base->DbUpdate();
    base->setBookmark(base->LastModified());
    session.DbCommitTrans();
    QCOMPARE(obrfis.Value(), QVariant(qint64(3)));
    QCOMPARE(base->Fields(2).Value(), QVariant(qint64(55)));

    database->Parameters(QStringLiteral("N1")).setValue(55);
    base->DBRefresh();
    QCOMPARE(base->RecordCount(), 1);
    QCOMPARE(obrfis.Value(), QVariant(qint64(3)));
    base->DbEdit();
    base->Fields(0).setValue(QStringLiteral("abc"));
    QVERIFY_THROWS_EXCEPTION(VbError, base->DbUpdate());
    QCOMPARE(database->LastServerErr(), 1722);
    base->cancelEdit();
    base->DbDelete();
    QVERIFY(base->Eof());
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBR_EST").toLongLong(), 2);

    auto readOnly = database->DbCreateDynaset(QStringLiteral("select ID from OBR_OBR_EST"), 6);
    QVERIFY_THROWS_EXCEPTION(VbError, readOnly->DbEdit());
    auto join = database->DbCreateDynaset(QStringLiteral(
        "SELECT OBRFIS.SIGLA SIGLA FROM OBR_OBR_EST KALMOR,OBR_OBRIGACAO_FISCAL OBRFIS WHERE OBRFIS.ID = KALMOR.OBRFIS_ID"), 2);
    QVERIFY_THROWS_EXCEPTION(VbError, join->DbAddNew());
    QCOMPARE(database->LastServerErr(), 0);
}

void TestTransactions::resultSetWritesFollowItsStatement()
{
    // Guards against a set that writes with the texts of what it read before: once its
    // statement reads other columns, in another order or from another table, or other
    // columns are assigned, each write must go where the set now reads.
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    const auto count = [&](const char* sql) { return test::DbTestDatabase::selectValue(*database, sql).toLongLong(); };
    const qint64 links = count("select count(*) from OBR_OBR_EST");
    auto set = database->DbCreateDynaset(QStringLiteral("SELECT ID, VALOR FROM SALDO"), 2);
    const auto add = [&](const std::vector<QString>& values) {
        set->DbAddNew();
        for (int i = 0; i < int(values.size()); ++i)
            if (!values[size_t(i)].isNull())
                set->Fields(i).setValue(values[size_t(i)]);
        set->DbUpdate();
        set->setBookmark(set->LastModified());
    };
    add({QStringLiteral("1"), QStringLiteral("10")});
    add({QStringLiteral("2"), QString()});   // VALOR not assigned
    QVERIFY(test::DbTestDatabase::selectValue(*database, "select VALOR from SALDO where ID = 2").isNull());

    set->setSql(QStringLiteral("SELECT VALOR, ID FROM SALDO WHERE ID = 1"));
    set->DBRefresh();
    add({QStringLiteral("30"), QStringLiteral("3")});
    QCOMPARE(count("select VALOR from SALDO where ID = 3"), 30);
    QCOMPARE(set->Fields(1).Value(), QVariant(qint64(3)));

    set->setSql(QStringLiteral("SELECT OBRFIS_ID, EST_CODIGO, ID FROM OBR_OBR_EST WHERE ID = 56"));
    set->DBRefresh();
    add({QStringLiteral("3"), QStringLiteral("E2"), QStringLiteral("56")});
    QCOMPARE(count("select count(*) from OBR_OBR_EST where ID = 56 and OBRFIS_ID = 3 and EST_CODIGO = 'E2'"), 1);
    set->DbDelete();
    QCOMPARE(count("select count(*) from OBR_OBR_EST"), links);
    QCOMPARE(count("select count(*) from SALDO"), 3);
}

void TestTransactions::resultSetOutlivesItsDatabaseCleanly()
{
    // Guards against a crash when a window still holds a result set after the session
    // was closed.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    auto set = database->DbCreateDynaset(QStringLiteral("select SIGLA from OBR_OBRIGACAO_FISCAL order by 1"), 0);
    database.reset();
    QCOMPARE(set->Fields(0).Value().toString(), QStringLiteral("DCTF"));
    try {
        set->DBRefresh();
        QFAIL("refresh after close did not fail");
    } catch (const VbError& error) {
        QCOMPARE(error.number(), 440);
        QVERIFY(error.description().startsWith(QLatin1String("OIP-")));
    }
}

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
