// The administration code reports what the engine refused as the program's error 440 with
// the engine's own words (after what was being done), and keeps the engine's code of the
// failure: SQLite's extended result code, PostgreSQL's SQLSTATE.

#include "TestDatabase.h"
#include "TestServer.h"

#include "admin/PostgresFile.h"
#include "admin/SqliteFile.h"
#include "db/postgres/PostgresError.h"
#include "db/sqlite/SqliteAdmin.h"
#include "db/sqlite/SqliteError.h"
#include "util/VbError.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

using namespace kalmor;

namespace {

// What a call threw: its error number and description, and the engine's code.
struct Refusal {
    // The program's error number, which every refusal below must carry as VbErr::Automation
    // whichever engine refused.
    qint32 number = 0;
    QString description;
    QString engineMessage;
    // The engine's own code as text: SQLite's extended result code in decimal, or PostgreSQL's
    // five-character SQLSTATE.
    QString code;
};

// Runs call and turns what it threw into a Refusal; the catches are tried in order, so each
// engine's own error type is matched before the general VbError.
Refusal refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const db::sqlite::SqliteError& e) {
        return {e.number(), e.description(), e.message(), QString::number(e.code())};
    } catch (const db::postgres::PostgresError& e) {
        return {e.number(), e.description(), e.message(), e.sqlState()};
    } catch (const VbError& e) {
        // A plain VbError gets a code that can equal neither keyCode nor syntaxCode, so the
        // comparisons at the end fail on it.
        return {e.number(), e.description(), QString(), QStringLiteral("not the engine's error")};
    }
    // A call that threw nothing yields number 0 and an empty code, which the checks at the end
    // also reject.
    return {};
}

} // namespace

class TestEngineFailures : public QObject {
    Q_OBJECT
private slots:
    // Each test function runs once for every engine row added here.
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void refusalsKeepTheEngineCode();
};

void TestEngineFailures::refusalsKeepTheEngineCode()
{
    // A key given twice and a statement that does not parse, on a table of the engine's own.
    Refusal duplicate, syntax;
    QString keyCode, syntaxCode;
    // The same misspelt keyword serves both engines; the end checks that it appears in the
    // engine's message.
    const QString bad = QStringLiteral("SELEC 1");
    if (test::onPostgres()) {
        const QString name = test::TestServer::newDatabaseName(QStringLiteral("failures"));
        test::TestServer::ensureRole(QStringLiteral("kalmor_failures"), QStringLiteral("segredo"));
        test::TestServer::createDatabase(name, QStringLiteral("kalmor_failures"), QStringLiteral("segredo"));
        // Drops the scratch database however the block is left, including a failed QCOMPARE
        // returning early.
        const auto drop = qScopeGuard([&] { test::TestServer::dropDatabase(name); });
        admin::PostgresFile file(test::TestServer::superuserConnection(name));
        file.exec(QStringLiteral("CREATE TABLE t(id integer PRIMARY KEY)"));
        file.prepare(QStringLiteral("INSERT INTO t VALUES (?1)")).bind(1, 1).run();
        // The first insert of key 1 succeeded, so this identical one must hit the primary key.
        duplicate = refusalOf([&] { file.prepare(QStringLiteral("INSERT INTO t VALUES (?1)")).bind(1, 1).run(); });
        syntax = refusalOf([&] { file.exec(bad); });
        // PostgreSQL's SQLSTATEs for a unique violation and for a syntax error.
        keyCode = QStringLiteral("23505");
        syntaxCode = QStringLiteral("42601");
        // On PostgreSQL the duplicate's description leads with the statement as sent, ?1 shown as
        // $1, and the syntax error's is the engine message alone; SQLite below does the reverse.
        QCOMPARE(duplicate.description, QStringLiteral("INSERT INTO t VALUES ($1): ") + duplicate.engineMessage);
        QCOMPARE(syntax.description, syntax.engineMessage);
    } else {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("failures.sqlite"));
        db::sqlite::createDatabaseFile(path);
        admin::SqliteFile file(path);
        file.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY)"));
        file.prepare(QStringLiteral("INSERT INTO T VALUES (?1)")).bind(1, 1).run();
        duplicate = refusalOf([&] { file.prepare(QStringLiteral("INSERT INTO T VALUES (?1)")).bind(1, 1).run(); });
        // On SQLite the parse failure comes from prepare itself, before anything runs.
        syntax = refusalOf([&] { file.prepare(bad); });
        // The extended code for a primary key clash; the syntax error keeps the plain
        // SQLITE_ERROR.
        keyCode = QString::number(SQLITE_CONSTRAINT_PRIMARYKEY);
        syntaxCode = QString::number(SQLITE_ERROR);
        QCOMPARE(duplicate.description, duplicate.engineMessage);
        QCOMPARE(syntax.description, bad + QStringLiteral(": ") + syntax.engineMessage);
    }
    QCOMPARE(duplicate.number, VbErr::Automation);
    QCOMPARE(duplicate.code, keyCode);
    QVERIFY(!duplicate.engineMessage.isEmpty());
    QCOMPARE(syntax.number, VbErr::Automation);
    QCOMPARE(syntax.code, syntaxCode);
    QVERIFY(syntax.engineMessage.contains(QLatin1String("SELEC")));
}

QTEST_GUILESS_MAIN(TestEngineFailures)
#include "tst_enginefailures.moc"
