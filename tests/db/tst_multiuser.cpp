// Two programs on the same database at once, each with its own connection: the unique
// link rule, sequence keys, rows deleted by the other program, and a connection killed in
// the middle of a transaction.

#include "DbTestDatabase.h"
#include "util/VbError.h"

#include <QtTest>

#include <thread>

using namespace kalmor;

namespace {

const QString kInsertLink = QStringLiteral("insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (%1, 'E2', 3)");

qint64 count(db::Database& database, const QString& sql)
{
    return test::DbTestDatabase::selectValue(database, sql).toLongLong();
}

// Waits until the server shows the backend waiting for a lock (PostgreSQL only).
bool waitsForLock(qint64 backend)
{
    db::postgres::PostgresAdmin admin(test::TestServer::connection());
    for (int i = 0; i < 3000; ++i) {
        if (admin.value(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = CAST($1 AS int)"),
                        {QString::number(backend)}) == QLatin1String("Lock"))
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class TestMultiUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void uniqueLinkHoldsWhenBothInsertAtOnce();
    void sequenceKeysNeverRepeatAcrossConnections();
    void rowDeletedByTheOtherIsReportedAsGone();
    void placeOfADeletedRowReusedByAnotherRowIsNotTakenForIt();
    void killedConnectionRollsBackWithAClearError();
};

void TestMultiUser::uniqueLinkHoldsWhenBothInsertAtOnce()
{
    // Guards against two programs both linking the same obligation to the same
    // establishment while the first has not committed yet: the second must wait and then
    // get the named unique key, never a second row.
    test::DbTestDatabase fixture;
    db::Session first;
    auto a = fixture.open(&first);
    auto b = fixture.open();
    const qint64 bBackend = count(*b, QStringLiteral("select userenv('sessionid') from dual"));

    first.DbBeginTrans();
    a->DbExecuteSQL(kInsertLink.arg(20));
    int number = 0;
    QString text;
    std::thread other([&] {
        try {
            b->DbExecuteSQL(kInsertLink.arg(21));
        } catch (const VbError&) {
            number = b->LastServerErr();
            text = b->LastServerErrText();
        }
    });
    if (test::onPostgres())
        QVERIFY(waitsForLock(bBackend));
    first.DbCommitTrans();
    other.join();
    QCOMPARE(number, 1);
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated"));
    QCOMPARE(count(*b, QStringLiteral("select count(*) from OBR_OBR_EST where EST_CODIGO = 'E2' and OBRFIS_ID = 3")), 1);
}

void TestMultiUser::sequenceKeysNeverRepeatAcrossConnections()
{
    // Guards against a key handed out twice when two programs take keys at the same time,
    // one of them inside transactions it rolls back.
    test::DbTestDatabase fixture;
    db::Session first;
    auto a = fixture.open(&first);
    auto b = fixture.open();
    const QString next = QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual");
    std::vector<qint64> aKeys, bKeys;
    std::thread other([&] {
        for (int i = 0; i < 40; ++i)
            bKeys.push_back(count(*b, next));
    });
    for (int i = 0; i < 40; ++i) {
        first.DbBeginTrans();
        aKeys.push_back(count(*a, next));
        first.DbRollBack();
    }
    other.join();
    QSet<qint64> all;
    for (qint64 key : aKeys)
        all.insert(key);
    for (qint64 key : bKeys)
        all.insert(key);
    QCOMPARE(all.size(), 80);
}

void TestMultiUser::rowDeletedByTheOtherIsReportedAsGone()
{
    // Guards against a delete or an edit of a row the other program already deleted that
    // reports success, or a server error instead of the layer's "row changed" failure the
    // obligations block turns into its message.
    test::DbTestDatabase fixture;
    auto a = fixture.open();
    auto b = fixture.open();
    auto links = a->DbCreateDynaset(QStringLiteral("SELECT ID, EST_CODIGO FROM OBR_OBR_EST WHERE EST_CODIGO = 'E1' ORDER BY ID"), 0);
    QCOMPARE(links->RecordCount(), 2);
    links->DbMoveNext();
    QCOMPARE(links->Fields(0).Value().toLongLong(), 11);
    QCOMPARE(b->DbExecuteSQL(QStringLiteral("delete from OBR_OBR_EST where ID = 11")), 1);

    for (const bool editing : {false, true}) {
        try {
            if (editing) {
                links->DbEdit();
                links->Fields(1).setValue(QStringLiteral("E2"));
                links->DbUpdate();
            } else {
                links->DbDelete();
            }
            QFAIL("the change of a deleted row succeeded");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), 440);
            QVERIFY2(error.description().startsWith(QLatin1String("OIP-04107")), qPrintable(error.description()));
            QCOMPARE(a->LastServerErr(), 0);
        }
        if (editing)
            links->cancelEdit();
    }
    links->DBRefresh();
    QCOMPARE(links->RecordCount(), 1);
}

void TestMultiUser::placeOfADeletedRowReusedByAnotherRowIsNotTakenForIt()
{
    // Guards against deleting the wrong row: on PostgreSQL a deleted row's physical place
    // is reused by the next row once the table is vacuumed, so a row identity made of the
    // place alone would find the newcomer.
    if (!test::onPostgres())
        QSKIP("sqlite: physical row places are a PostgreSQL matter");
    test::DbTestDatabase fixture;
    auto a = fixture.open();
    auto b = fixture.open();
    auto links = a->DbCreateDynaset(QStringLiteral("SELECT ID FROM OBR_OBR_EST WHERE ID = 11"), 0);
    QCOMPARE(links->RecordCount(), 1);
    b->DbExecuteSQL(QStringLiteral("delete from OBR_OBR_EST where ID = 11"));
    db::postgres::PostgresAdmin(fixture.ownerConnection())
        .value(QStringLiteral("VACUUM obr_obr_est"));
    b->DbExecuteSQL(kInsertLink.arg(30));
    QVERIFY_THROWS_EXCEPTION(VbError, links->DbDelete());
    QCOMPARE(count(*b, QStringLiteral("select count(*) from OBR_OBR_EST where ID = 30")), 1);
}

void TestMultiUser::killedConnectionRollsBackWithAClearError()
{
    // Guards against a transaction cut off by the server (session killed, server stopped)
    // that hangs, leaves a half-written link, or fails silently: the commit reports the
    // lost connection, the rollback after it does not fail, and nothing was written.
    if (!test::onPostgres())
        QSKIP("sqlite: a connection to a server is a PostgreSQL matter");
    test::DbTestDatabase fixture;
    db::Session session;
    auto a = fixture.open(&session);
    auto b = fixture.open();
    const qint64 backend = count(*a, QStringLiteral("select userenv('sessionid') from dual"));

    session.DbBeginTrans();
    a->DbExecuteSQL(kInsertLink.arg(40));
    db::postgres::PostgresAdmin(test::TestServer::connection())
        .value(QStringLiteral("SELECT pg_terminate_backend(CAST($1 AS int), 10000)"), {QString::number(backend)});
    QVERIFY_THROWS_EXCEPTION(VbError, session.DbCommitTrans());
    QCOMPARE(session.LastServerErr(), 3113);
    QVERIFY(session.LastServerErrText().startsWith(QLatin1String("ORA-03113: end-of-file on communication channel")));
    session.DbRollBack();
    QCOMPARE(count(*b, QStringLiteral("select count(*) from OBR_OBR_EST where ID = 40")), 0);

    QVERIFY_THROWS_EXCEPTION(VbError, a->DbExecuteSQL(kInsertLink.arg(41)));
    QCOMPARE(a->LastServerErr(), 3114);
}

QTEST_GUILESS_MAIN(TestMultiUser)
#include "tst_multiuser.moc"
