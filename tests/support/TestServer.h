#pragma once
// The throwaway PostgreSQL server of the test run (scripts/pg-cluster.sh starts one):
// $KALMOR_TEST_PG is the libpq connection string of a role that may create roles and
// databases, $KALMOR_TEST_PG_CLUSTER its folder, $KALMOR_TEST_PG_RESTART the shell
// command that restarts it. Every test that reaches the server goes through here.

#include <QString>

namespace kalmor::test {

class TestServer {
public:
    static bool configured();
    // The skip message of a test that needs the server when none is named.
    static QString notConfigured();

    // The superuser connection.
    static QString connection();
    // The cluster's folder and the restart command; empty when not given.
    static QString clusterFolder();
    static QString restartCommand();

    // A database name no other test program uses at the same time.
    static QString newDatabaseName(const QString& prefix);
    // Creates the login role (lower case) or sets its password. Roles belong to the whole
    // server: a test program that needs another password uses a role name of its own.
    static void ensureRole(const QString& name, const QString& password);
    // A new database owned by `owner`, holding the Oracle objects the program expects
    // (schema/postgres/00-oracle.sql) and then `script`, run as the owner.
    static void createDatabase(const QString& name, const QString& owner, const QString& password,
                               const QString& script = QString());
    // Drops it; a failure is only reported, so that a test's result stands.
    static void dropDatabase(const QString& name);

    // Connection strings to a database: as the superuser, or as an account.
    static QString superuserConnection(const QString& database);
    static QString accountConnection(const QString& database, const QString& account, const QString& password);
    // The address the program opens (the account comes from the logon), and the same with
    // the superuser's account, for the admin library's installers.
    static QString address(const QString& database);
    static QString superuserAddress(const QString& database);
};

} // namespace kalmor::test
