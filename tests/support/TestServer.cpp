/*
 * Reads the test server's settings from environment variables and wraps the PostgresAdmin calls
 * for roles and databases. createDatabase first ensures the owner role exists, then recreates the
 * database. It then runs the shared Oracle objects script followed by the test's own script, as
 * the owner. Account names are lowered wherever a role name is used.
 */
#include "TestServer.h"

#include "db/postgres/PostgresAdmin.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace kalmor::test {

using db::postgres::PostgresAdmin;

bool TestServer::configured() { return !qEnvironmentVariableIsEmpty("KALMOR_TEST_PG"); }

QString TestServer::notConfigured()
{
    return QStringLiteral("postgres: no test server (KALMOR_TEST_PG is not set; scripts/pg-cluster.sh starts one)");
}

QString TestServer::connection() { return qEnvironmentVariable("KALMOR_TEST_PG"); }
QString TestServer::clusterFolder() { return qEnvironmentVariable("KALMOR_TEST_PG_CLUSTER"); }
QString TestServer::restartCommand() { return qEnvironmentVariable("KALMOR_TEST_PG_RESTART"); }

QString TestServer::newDatabaseName(const QString& prefix)
{
    // The counter separates calls within one process and the pid separates processes. For example,
    // the third call in process 4242 with prefix "test" gives kalmor_test_4242_3.
    static int counter = 0;
    return QStringLiteral("kalmor_%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

void TestServer::ensureRole(const QString& name, const QString& password)
{
    PostgresAdmin admin(connection());
    try {
        // A second attempt covers a concurrent creation; if it also fails, the exception reaches
        // the caller.
        admin.ensureRole(name, password);
    } catch (const std::exception&) {
        // Another test program created it at the same moment.
        admin.ensureRole(name, password);
    }
}

void TestServer::createDatabase(const QString& name, const QString& owner, const QString& password,
                                const QString& script)
{
    ensureRole(owner, password);
    PostgresAdmin admin(connection());
    // Dropping first clears any database already on the server under this name.
    admin.dropDatabase(name);
    admin.createDatabase(name, owner.toLower());
    QFile oracle(QStringLiteral(KALMOR_SOURCE_DIR "/schema/postgres/00-oracle.sql"));
    if (!oracle.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema/postgres/00-oracle.sql not found");
    // Both scripts are sent as one text joined by a newline, so the test's script can use the
    // objects the first one creates.
    PostgresAdmin(accountConnection(name, owner, password))
        .runScript(QString::fromUtf8(oracle.readAll()) + QLatin1Char('\n') + script);
}

void TestServer::dropDatabase(const QString& name)
{
    try {
        PostgresAdmin(connection()).dropDatabase(name);
    } catch (const std::exception& e) {
        // A failed drop is only logged and leaves the database on the server.
        qWarning("could not drop %s: %s", qPrintable(name), e.what());
    }
}

QString TestServer::superuserConnection(const QString& database)
{
    return PostgresAdmin::withDatabase(connection(), database);
}

QString TestServer::accountConnection(const QString& database, const QString& account, const QString& password)
{
    // The keywords are appended to the superuser string; libpq takes the last value of a repeated
    // keyword, so dbname and user here win over any given in $KALMOR_TEST_PG.
    return connection() + QStringLiteral(" dbname=%1 user=%2 password=%3").arg(database, account.toLower(), password);
}

QString TestServer::address(const QString& database) { return PostgresAdmin::addressOf(connection(), database); }

QString TestServer::superuserAddress(const QString& database)
{
    return PostgresAdmin::addressOf(connection(), database, true);
}

} // namespace kalmor::test
