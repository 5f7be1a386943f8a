#pragma once
// The session object: opens databases and carries the one transaction of the session.
//
//   auto session = std::make_unique<db::Session>();
//   session->LastServerErrReset();
//   std::unique_ptr<db::Database> database =
//       session->OpenDatabase("demo", "kalmor/secret", 3);   // throws VbError 440 on failure
//
// Where a database is (the database name of OpenDatabase):
// - "sqlite:PATH": the SQLite file PATH, used as it is;
// - "postgresql://..." or "postgres://...": a PostgreSQL server (engine to come);
// - "demo": the per-user demo database, DatabaseLocation::demoDatabasePath();
// - anything else: an alias, looked up in the aliases file of the profile folder
//   (DatabaseLocation::aliasesFileName(), section "Aliases", key = alias, value = one of
//   the forms above). An unknown alias fails with ORA-12154.
// A missing database file fails with ORA-01034 (no file is ever created by opening); a
// file that is not a database, or is locked or unreadable, fails with its own ORA- text;
// a wrong user or password fails with ORA-01017.
//
// Transactions: one per session. DbBeginTrans starts it on every open database of the
// session; until DbCommitTrans/DbRollBack every statement belongs to it. Outside a
// transaction every statement is durable when the call returns. DbResetTrans discards a
// transaction without reporting anything (used after a failed rollback).
//
// Errors of OpenDatabase and of the transaction calls set this object's LastServerErr*;
// the transaction calls set them on the open databases too. Each of these calls clears
// them first, so a success leaves them at 0 and empty.

#include "db/ServerError.h"

#include <QString>

#include <memory>
#include <vector>

namespace kalmor::db {

class Database;
namespace detail { class DatabaseCore; }

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // options: 3 (Oracle mode and no-wait) is the only value the program uses; other
    // values are accepted and behave the same. connect is "user/password".
    std::unique_ptr<Database> OpenDatabase(const QString& database, const QString& connect,
                                           int options);

    void DbBeginTrans();
    void DbCommitTrans();
    void DbRollBack();
    void DbResetTrans();
    bool inTransaction() const { return m_inTransaction; }

    int LastServerErr() const { return m_error.number; }
    QString LastServerErrText() const { return m_error.text; }
    int LastServerErrPos() const { return m_error.position; }
    void LastServerErrReset() { m_error = ServerError(); }

    // The version of this component, e.g. "3.3.8" (the program's own version).
    QString OipVersionNumber() const;

private:
    template <typename Step> void forEachDatabase(const char* what, Step step);
    [[noreturn]] void fail(const ServerError& error);

    ServerError m_error;
    bool m_inTransaction = false;
    std::vector<std::weak_ptr<detail::DatabaseCore>> m_databases;
};

// Creates the session object from its class name, as the program names it
// ("OracleInProcServer.XOraSession"). Any other name throws VbError 429
// (VbErr::CannotCreateObject), as a component that is not installed would.
std::unique_ptr<Session> createSessionObject(const QString& className);

} // namespace kalmor::db
