#pragma once
// A demo database made for one benchmark run, on SQLite (a file in a given folder, e.g. a
// RAM disk) or on the PostgreSQL server named by KALMOR_TEST_PG (a database of its own,
// dropped afterwards), reachable both through the database objects layer and through
// the engine's own API with the same account.

#include "admin/DemoData.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace kalmor::db {
class Database;
class Session;
}

namespace kalmor::bench {

enum class Engine { Sqlite, Postgres };

// The libpq connection string of a server superuser, from KALMOR_TEST_PG (empty: none).
QString postgresServer();

class BenchDatabase {
public:
    // Creates the demo database (size given); on SQLite the file goes into `folder`.
    BenchDatabase(Engine engine, const QString& folder, const admin::SeedSize& size);
    // Attaches to a database made by another process (identity() of its BenchDatabase);
    // it is left in place afterwards.
    BenchDatabase(Engine engine, const QString& identity);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    Engine engine() const { return m_engine; }
    QString engineName() const;
    // The SQLite file or the PostgreSQL database name.
    QString identity() const { return m_engine == Engine::Sqlite ? m_sqlitePath : m_pgName; }
    // The database name OpenDatabase takes, and "user/password" of the shared account.
    QString layerAddress() const;
    QString layerConnect() const;
    const QString& sqlitePath() const { return m_sqlitePath; }

    std::unique_ptr<db::Database> open(db::Session& session) const;
    // The engine's own connection as the same account; the caller closes it
    // (sqlite3_close_v2 / PQfinish). Throws std::runtime_error on failure.
    sqlite3* openSqlite(bool readOnly) const;
    pg_conn* openPostgres() const;

    // The process ids of the server backends open on this PostgreSQL database, seen
    // through `conn` (one of its connections); `conn`'s own among them or not.
    static std::vector<qint64> backendsOf(pg_conn* conn, bool withOwn);

    // The backends serving the two sides a benchmark compares: the raw side's own
    // connection `conn`, and every other one of the database (the program's). Empty on
    // SQLite (`conn` null). Throws when they cannot be seen, since a comparison of CPU
    // times would then leave out the server's part.
    struct SideBackends {
        std::vector<qint64> program;
        std::vector<qint64> raw;
        std::vector<qint64> all() const;
    };
    static SideBackends backendsBySide(pg_conn* conn);

    // Runs a script in the engine's own dialect as its owner (tables made for a benchmark);
    // on PostgreSQL the account is granted access to what it made.
    void runOwnerScript(const QString& script) const;

private:
    Engine m_engine;
    QString m_sqlitePath;
    QString m_pgName;
    bool m_owned = true;
};

} // namespace kalmor::bench
