#pragma once
// A real database for a test, on the engine of the test's row: a fresh SQLite file in a
// temporary folder, or a fresh database on the test server (TestServer). Test programs
// that run on both engines add the rows "sqlite" and "postgres" to their global data
// (column "engine"), as Qt's own SQL tests do, and skip a row that cannot run here with a
// message naming the engine and the reason:
//
//   void initTestCase_data() { test::addEngineRows(); }
//   void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }
//   ...
//   test::TestDatabase database(QStringLiteral("KALMOR"), QStringLiteral("secret"),
//                               {sqliteSchema, postgresSchema});
//
// The database holds one account and the schema of the engine's dialect; on PostgreSQL the
// Oracle objects the program expects come first.

#include "db/Database.h"
#include "db/Session.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace kalmor::test {

enum class Engine { Sqlite, Postgres };

QString engineName(Engine engine);
// Adds the column "engine" and one row per engine ("sqlite", "postgres"): in
// initTestCase_data for the whole program, or in one test function's _data (a function
// that crosses the engines with cases of its own tags its rows "<engine>: <case>").
void addEngineRows();
// The engine of the current row; SQLite in a test without engine rows.
Engine engineOfRow();
inline bool onPostgres() { return engineOfRow() == Engine::Postgres; }
// Empty when the engine can run here, otherwise the skip message.
QString engineUnavailable(Engine engine = engineOfRow());

#define KALMOR_SKIP_UNAVAILABLE_ENGINE()                                        \
    do {                                                                        \
        const QString kalmorWhyNot = ::kalmor::test::engineUnavailable();       \
        if (!kalmorWhyNot.isEmpty())                                            \
            QSKIP(qPrintable(kalmorWhyNot));                                    \
    } while (false)

// The same schema written for each engine; a test with no text for an engine cannot run
// there.
struct TestSchema {
    QString sqlite;
    QString postgres;
};

class TestDatabase {
public:
    TestDatabase(const QString& account, const QString& password, const TestSchema& schema = {},
                 Engine engine = engineOfRow());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_engine; }
    bool onPostgres() const { return m_engine == Engine::Postgres; }

    // What the program opens: the address and the connect text "account/password".
    QString address() const { return m_address; }
    QString connect() const { return m_account + QLatin1Char('/') + m_password; }
    QString account() const { return m_account; }
    QString password() const { return m_password; }
    // The SQLite file (empty on PostgreSQL).
    QString path() const { return m_path; }
    // The PostgreSQL database's name, and a connection of its owner (empty on SQLite).
    QString postgresDatabase() const { return m_pgDatabase; }
    QString ownerConnection() const;

    // A new connection, of a new session unless one is given.
    std::unique_ptr<db::Database> open(db::Session* session = nullptr);
    // Runs a script in the engine's own dialect, as the account.
    void runScript(const TestSchema& script);

    static QVariant selectValue(db::Database& database, const QString& sql);

private:
    Engine m_engine;
    QString m_account;
    QString m_password;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_address;
    QString m_pgDatabase;
    std::vector<std::unique_ptr<db::Session>> m_sessions;
};

} // namespace kalmor::test
