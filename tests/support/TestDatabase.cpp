/*
 * Chooses the engine for each test row and builds a throwaway database on it. addEngineRows and
 * engineOfRow share g_engineRows: engineOfRow reads the global "engine" column only after
 * addEngineRows has run for initTestCase, and otherwise parses the data tag. The constructor
 * either creates a PostgreSQL database through TestServer or creates a SQLite file in its own
 * temporary folder. The destructor releases its sessions before dropping the PostgreSQL database.
 */
#include "TestDatabase.h"

#include "TestServer.h"

#include "db/Dynaset.h"
#include "db/postgres/PostgresAdmin.h"
#include "db/sqlite/SqliteAdmin.h"

#include <stdexcept>

namespace kalmor::test {

QString engineName(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

namespace {
// Set once the engine rows are the program's global data; otherwise they are a test
// function's own rows, tagged "<engine>" or "<engine>: <case>".
bool g_engineRows = false;
} // namespace

void addEngineRows()
{
    // Only a call made while the current test function reports initTestCase switches engineOfRow
    // to QFETCH_GLOBAL; a call from any other _data function leaves tag parsing in place.
    if (qstrcmp(QTest::currentTestFunction(), "initTestCase") == 0)
        g_engineRows = true;
    QTest::addColumn<QString>("engine");
    for (Engine engine : {Engine::Sqlite, Engine::Postgres})
        QTest::newRow(qPrintable(engineName(engine))) << engineName(engine);
}

Engine engineOfRow()
{
    if (!g_engineRows) {
        const QByteArray tag(QTest::currentDataTag());
        // A tag of "postgres" or "postgres: nulls" picks PostgreSQL. Any other tag, including the
        // empty tag of a function without rows, picks SQLite.
        return tag == "postgres" || tag.startsWith("postgres: ") ? Engine::Postgres : Engine::Sqlite;
    }
    QFETCH_GLOBAL(QString, engine);
    return engine == engineName(Engine::Postgres) ? Engine::Postgres : Engine::Sqlite;
}

QString engineUnavailable(Engine engine)
{
    if (engine == Engine::Postgres && !TestServer::configured())
        return TestServer::notConfigured();
    return {};
}

TestDatabase::TestDatabase(const QString& account, const QString& password, const TestSchema& schema, Engine engine)
    : m_engine(engine), m_account(account), m_password(password)
{
    const QString script = onPostgres() ? schema.postgres : schema.sqlite;
    // A schema that is empty for both engines is allowed and gives an empty database. A schema
    // with text only for the other engine throws; for example, {sqliteText, ""} throws on
    // PostgreSQL.
    if (script.isEmpty() && !(schema.sqlite.isEmpty() && schema.postgres.isEmpty()))
        throw std::runtime_error("the test's schema has no text for " + engineName(engine).toStdString());
    if (onPostgres()) {
        m_pgDatabase = TestServer::newDatabaseName(QStringLiteral("test"));
        TestServer::createDatabase(m_pgDatabase, account, password, script);
        m_address = TestServer::address(m_pgDatabase);
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
    m_address = QStringLiteral("sqlite:") + m_path;
    db::sqlite::createDatabaseFile(m_path);
    // The account is added before the script runs, because open() logs on with it.
    db::sqlite::addAccount(m_path, account, password, 10);
    if (!script.isEmpty())
        open()->runEngineScript(script);
}

TestDatabase::~TestDatabase()
{
    // Sessions are released before the drop, so no connection they hold keeps the database in use.
    m_sessions.clear();
    if (!m_pgDatabase.isEmpty())
        TestServer::dropDatabase(m_pgDatabase);
}

QString TestDatabase::ownerConnection() const
{
    return onPostgres() ? TestServer::accountConnection(m_pgDatabase, m_account, m_password) : QString();
}

std::unique_ptr<db::Database> TestDatabase::open(db::Session* session)
{
    // A session made here is owned by the TestDatabase until it is destroyed, so the returned
    // Database can rely on it for the whole test.
    if (!session) {
        m_sessions.push_back(std::make_unique<db::Session>());
        session = m_sessions.back().get();
    }
    return session->OpenDatabase(m_address, connect(), 3);
}

void TestDatabase::runScript(const TestSchema& script)
{
    // On PostgreSQL the script runs over the owner's connection string; on SQLite it runs through
    // a connection that logs on as the account.
    if (onPostgres())
        db::postgres::PostgresAdmin(ownerConnection()).runScript(script.postgres);
    else
        open()->runEngineScript(script.sqlite);
}

QVariant TestDatabase::selectValue(db::Database& database, const QString& sql)
{
    auto set = database.DbCreateDynaset(sql, 14);
    // An empty result gives a null QVariant; otherwise only the first column of the first row is
    // read.
    return set->Eof() ? QVariant() : set->Fields(0).Value();
}

} // namespace kalmor::test
