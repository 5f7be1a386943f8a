// The database server restarted while a program is in the middle of a transaction. Runs
// alone (the restart cuts every connection of the server).

#include "DbTestDatabase.h"
#include "util/VbError.h"

#include <QProcess>
#include <QtTest>

using namespace kalmor;

class TestServerRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }
    void restartInTheMiddleOfATransaction();
};

void TestServerRestart::restartInTheMiddleOfATransaction()
{
    // Guards against a transaction cut off by a server restart that hangs, leaves a
    // half-written link behind, or reports success: the insert after the restart reports
    // the lost connection, the rollback does not fail, and a new connection finds nothing.
    if (!test::onPostgres())
        QSKIP("sqlite: a server restart is a PostgreSQL matter");
    const QString restart = test::TestServer::restartCommand();
    if (restart.isEmpty())
        QSKIP("postgres: KALMOR_TEST_PG_RESTART does not say how to restart this server");
    test::DbTestDatabase fixture;
    db::Session session;
    auto database = fixture.open(&session);
    session.DbBeginTrans();
    database->DbExecuteSQL(QStringLiteral("insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (50, 'E2', 3)"));

    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), restart});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);

    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (51, 'E2', 2)")));
    QCOMPARE(database->LastServerErr(), 3113);
    session.DbRollBack();
    auto fresh = fixture.open();
    QCOMPARE(test::DbTestDatabase::selectValue(*fresh, "select count(*) from OBR_OBR_EST where ID in (50, 51)").toLongLong(), 0);
}

QTEST_GUILESS_MAIN(TestServerRestart)
#include "tst_serverrestart.moc"
