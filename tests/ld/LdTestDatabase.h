#pragma once
// A real database for the data access tests: a fresh SQLite file in a temporary folder
// with the account KALMOR/secret and the tables a test's script creates. The program's
// session objects (OraSession, OraDatabase) are released when the fixture ends.

#include "db/Database.h"
#include "db/Session.h"
#include "db/sqlite/SqliteAdmin.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"

#include <QTemporaryDir>

namespace kalmor::test {

class LdTestDatabase {
public:
    explicit LdTestDatabase(const QString& script = QString())
    {
        m_path = m_dir.filePath(QStringLiteral("ld.sqlite"));
        db::sqlite::createDatabaseFile(m_path);
        db::sqlite::addAccount(m_path, QStringLiteral("KALMOR"), QStringLiteral("secret"), 10);
        if (!script.isEmpty())
            openSeparately()->runEngineScript(script);
    }
    ~LdTestDatabase() { releaseOraSession(); }

    QString path() const { return m_path; }
    QString address() const { return QStringLiteral("sqlite:") + m_path; }
    static QString connect() { return QStringLiteral("KALMOR/secret"); }

    // Opens the program's session on this database, as start-up does.
    bool openProgramSession() { return ldCreateSession(address(), connect(), false); }

    // A connection of its own session, as another user of the same database would have.
    std::unique_ptr<db::Database> openSeparately()
    {
        m_sessions.push_back(std::make_unique<db::Session>());
        return m_sessions.back()->OpenDatabase(address(), connect(), 3);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::vector<std::unique_ptr<db::Session>> m_sessions;
};

} // namespace kalmor::test
