/*
 * Creates, opens and removes the demo database of one benchmark run, on SQLite or on the
 * PostgreSQL server from KALMOR_TEST_PG. The creating constructor names a fresh file or database
 * from the process id and a running counter, clears any leftover of that name, then builds the
 * demo data; the attaching constructor only records a name and does not own it. The destructor
 * deletes only what this object owns. The openers reach the same database either through the
 * layer's session or through the engine's own API as the shared account, and backendsBySide finds
 * the server processes whose CPU time a comparison must add.
 */
#include "BenchDatabase.h"

#include "Rounds.h"

#include "admin/DemoDatabase.h"
#include "db/Database.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"
#include "suite/SuiteProcedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

namespace kalmor::bench {

namespace {

const QString kAccount = QStringLiteral("KALMOR_BENCH");
const QString kPassword = QStringLiteral("bench-only");

// Counts the databases made by this process; it is incremented before use, so the first is 1, and
// with pid 4242 the second SQLite file is "bench-4242-2.sqlite".
int g_databases = 0;

} // namespace

// Empty when the variable is unset; callers take empty as "no server".
QString postgresServer() { return qEnvironmentVariable("KALMOR_TEST_PG"); }

BenchDatabase::BenchDatabase(Engine engine, const QString& folder, const admin::SeedSize& size)
    : m_engine(engine)
{
    // The suite's procedures on every SQLite connection, as the program and kalmor-db have.
    suite::installSuiteProcedures();
    admin::DemoSetup setup;
    setup.size = size;
    setup.account = kAccount;
    setup.accountPassword = kPassword;
    setup.userPassword = QStringLiteral("bench-user");
    if (engine == Engine::Sqlite) {
        m_sqlitePath = QDir(folder).filePath(
            QStringLiteral("bench-%1-%2.sqlite").arg(QCoreApplication::applicationPid()).arg(++g_databases));
        // Removes a file of the same name so an earlier one is never reused.
        QFile::remove(m_sqlitePath);
        setup.path = m_sqlitePath;
    } else {
        const QString server = postgresServer();
        // Checked before the counter is incremented, so a throw here leaves the numbering
        // unchanged.
        if (server.isEmpty())
            throw std::runtime_error("KALMOR_TEST_PG names no PostgreSQL server");
        m_pgName = QStringLiteral("kalmor_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_databases);
        // Drops any database left under this name before the demo is made there.
        db::postgres::PostgresAdmin(server).dropDatabase(m_pgName);
        setup.path = db::postgres::PostgresAdmin::addressOf(server, m_pgName, true);
    }
    admin::createDemoDatabase(setup);
}

// Not owned: the destructor leaves the file or database in place, and the path of the other engine
// stays empty.
BenchDatabase::BenchDatabase(Engine engine, const QString& identity)
    : m_engine(engine),
      m_sqlitePath(engine == Engine::Sqlite ? identity : QString()),
      m_pgName(engine == Engine::Postgres ? identity : QString()),
      m_owned(false)
{
}

BenchDatabase::~BenchDatabase()
{
    if (!m_owned)
        return;
    // A destructor must not let an exception out, so any failure while removing is swallowed here.
    try {
        if (m_engine == Engine::Sqlite) {
            // The database file and the companion files SQLite may leave beside it (write-ahead
            // log, shared-memory index, rollback journal); a missing one is skipped.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(m_sqlitePath + QLatin1String(suffix));
        } else {
            db::postgres::PostgresAdmin(postgresServer()).dropDatabase(m_pgName);
        }
    } catch (...) {
        // A database left behind on a throwaway server does no harm.
    }
}

QString BenchDatabase::engineName() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString BenchDatabase::layerAddress() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("sqlite:") + m_sqlitePath
                                      : db::postgres::PostgresAdmin::addressOf(postgresServer(), m_pgName);
}

QString BenchDatabase::layerConnect() const { return kAccount + u'/' + kPassword; }

std::unique_ptr<db::Database> BenchDatabase::open(db::Session& session) const
{
    return session.OpenDatabase(layerAddress(), layerConnect(), 3);
}

sqlite3* BenchDatabase::openSqlite(bool readOnly) const
{
    sqlite3* db = nullptr;
    // Without SQLite's per-call lock, as the layer opens its connections: each is used by
    // one thread.
    const int rc = sqlite3_open_v2(m_sqlitePath.toUtf8().constData(), &db,
                                   (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied first, since it belongs to the handle that is closed next;
        // sqlite3_open_v2 can hand back a handle even on failure, so it is closed as well.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error(message);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // As the layer opens its files: the demo's links have foreign keys.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

pg_conn* BenchDatabase::openPostgres() const
{
    // The account lower-cased, the form PostgreSQL gives an unquoted role name.
    const QByteArray url = layerAddress().toUtf8(), user = kAccount.toLower().toUtf8(), password = kPassword.toUtf8();
    const char* keys[] = {"dbname", "user", "password", nullptr};
    const char* values[] = {url.constData(), user.constData(), password.constData(), nullptr};
    // Expansion on (1), so the "dbname" value, the connection string from layerAddress, is read
    // for its parts.
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish frees the connection that owns the message.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    return conn;
}

std::vector<qint64> BenchDatabase::backendsOf(pg_conn* conn, bool withOwn)
{
    // Every backend connected to this database, other clients' included; with withOwn false the
    // querying backend is left out.
    QByteArray sql = "SELECT pid FROM pg_stat_activity WHERE datname = current_database()";
    if (!withOwn)
        sql += " AND pid <> pg_backend_pid()";
    // A failed query yields a result with no rows, so the list comes back empty.
    PGresult* result = PQexec(conn, sql.constData());
    std::vector<qint64> pids;
    for (int r = 0; r < PQntuples(result); ++r)
        pids.push_back(QByteArray(PQgetvalue(result, r, 0)).toLongLong());
    PQclear(result);
    return pids;
}

BenchDatabase::SideBackends BenchDatabase::backendsBySide(pg_conn* conn)
{
    SideBackends backends;
    if (!conn)
        return backends;
    // The raw side is this connection's own backend; the program side is every other backend of
    // the database.
    backends.raw.push_back(PQbackendPID(conn));
    backends.program = backendsOf(conn, false);
    // A zero CPU reading means the backend's /proc entry cannot be read here, for instance when
    // the server's processes are not on this machine.
    if (backends.program.empty() || otherProcessCpuNanoseconds(backends.raw.front()) == 0)
        throw std::runtime_error("the server's backends cannot be seen: their CPU time would be missing");
    return backends;
}

std::vector<qint64> BenchDatabase::SideBackends::all() const
{
    // Program pids first, then the raw side's.
    std::vector<qint64> both = program;
    both.insert(both.end(), raw.begin(), raw.end());
    return both;
}

void BenchDatabase::runOwnerScript(const QString& script) const
{
    if (m_engine == Engine::Sqlite) {
        // A read-write connection: sqlite3_exec runs the script's statements in order and stops at
        // the first error, whose text SQLite allocates and this code copies before freeing.
        sqlite3* db = openSqlite(false);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close_v2(db);
        if (rc != SQLITE_OK)
            throw std::runtime_error(message);
        return;
    }
    // Connected as the server's superuser to this database; the grant comes after the script, so
    // it covers what the script created.
    db::postgres::PostgresAdmin owner(db::postgres::PostgresAdmin::withDatabase(postgresServer(), m_pgName));
    owner.runScript(script);
    owner.grantSchemaAccess(kAccount);
}

} // namespace kalmor::bench
