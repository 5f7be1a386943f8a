#pragma once
// Administration of a PostgreSQL server for the admin command and the tests: a superuser
// (or database owner) connection given as a libpq connection string or postgresql://
// address, on which whole scripts run (PL/pgSQL bodies included), databases and roles are
// created, and addresses for the program are built.

#include "db/postgres/PostgresHandles.h"

#include <QString>
#include <QStringList>

namespace kalmor::db::postgres {

// Failures of these calls: PostgresError (db/postgres/PostgresError.h) with the server's message.
class PostgresAdmin {
public:
    // `connection`: libpq connection string or postgresql:// address, used as it is.
    explicit PostgresAdmin(const QString& connection);

    // Runs a script of several statements as one transaction.
    void runScript(const QString& script);
    // Runs one statement with text parameters $1, $2, ...; returns the first value of the
    // first row (empty when none).
    QString value(const QString& sql, const QStringList& parameters = {});

    bool databaseExists(const QString& name);
    void createDatabase(const QString& name, const QString& owner = QString());
    // Ends every other session on the database first.
    void dropDatabase(const QString& name);
    // Creates the login role, or sets its password when it exists. Names are folded to
    // lower case, as the program's logon folds them.
    void ensureRole(const QString& name, const QString& password);
    void grantSchemaAccess(const QString& role);

    // The postgresql:// address of database `name` on the server of `connection` (host,
    // port and options kept; no user or password unless keepAccount: the program's logon
    // gives those).
    static QString addressOf(const QString& connection, const QString& database, bool keepAccount = false);
    // The same connection with another database (keyword form); the database it names.
    static QString withDatabase(const QString& connection, const QString& database);
    static QString databaseOf(const QString& connection);

private:
    ConnectionHandle m_conn;
};

} // namespace kalmor::db::postgres
