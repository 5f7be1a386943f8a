/*
 * Installs the suite schema from SQL scripts in the program's resources, run in file-name order.
 * For SQLite it creates a new file, switches it to WAL and runs every script in one immediate
 * transaction, removing the file on failure. For a server it ensures the database exists, refuses
 * one already holding the users table, and sends all scripts as one BEGIN...COMMIT batch. A
 * separate call creates or updates the login role and grants it schema access.
 */
#include "admin/SchemaInstaller.h"

#include "admin/PostgresFile.h"
#include "admin/SqliteFile.h"
#include "db/postgres/PostgresAdmin.h"
#include "db/postgres/PostgresError.h"
#include "db/TransactionGuard.h"
#include "db/sqlite/SqliteAdmin.h"
#include "util/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kalmor::admin {

QStringList schemaScripts(const QString& engine)
{
    QStringList scripts;
    const QDir dir(QStringLiteral(":/schema/") + engine);
    // QDir::Name sorting makes the numbered prefixes set the order the scripts run in.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << dir.filePath(name);
    return scripts;
}

void createSuiteDatabase(const QString& path)
{
    // Checked first, so an existing file is never overwritten nor deleted by the cleanup below.
    if (QFileInfo::exists(path))
        throw VbError(VbErr::Automation, QStringLiteral("%1: o arquivo já existe").arg(path));
    const QStringList scripts = schemaScripts();
    if (scripts.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Scripts do esquema ausentes do programa"));

    db::sqlite::createDatabaseFile(path);
    try {
        SqliteFile file(path);
        // Set before BEGIN, since SQLite cannot switch into WAL inside a transaction.
        file.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        file.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString& script : scripts) {
            QFile f(script);
            if (!f.open(QIODevice::ReadOnly))
                throw VbError(VbErr::Automation, QStringLiteral("%1: %2").arg(script, f.errorString()));
            try {
                file.exec(QString::fromUtf8(f.readAll()));
            } catch (const VbError& e) {
                throw VbError(e.number(), QStringLiteral("%1: %2").arg(QFileInfo(script).fileName(),
                                                                       e.description()));
            }
        }
        file.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // The -journal suffix covers a rollback journal left from before WAL was on.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")})
            QFile::remove(path + suffix);
        throw;
    }
}

void createServerDatabase(const QString& address)
{
    const QStringList scripts = schemaScripts(QStringLiteral("postgres"));
    if (scripts.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Scripts do esquema ausentes do programa"));
    try {
        const QString name = db::postgres::PostgresAdmin::databaseOf(address);
        if (name.isEmpty())
            throw db::postgres::PostgresError(QString(), QStringLiteral("the address names no database"));
        // The existence check and CREATE DATABASE go through the "postgres" database, since the
        // target may not exist yet.
        db::postgres::PostgresAdmin server(db::postgres::PostgresAdmin::withDatabase(address, QStringLiteral("postgres")));
        if (!server.databaseExists(name))
            server.createDatabase(name);
    } catch (const db::postgres::PostgresError& e) {
        throw VbError(VbErr::Automation, QStringLiteral("Criação do banco no servidor: %1").arg(e.description()));
    }
    PostgresFile file(address);
    // to_regclass yields NULL when no such table exists, which scalar turns into an invalid
    // QVariant; any text means the schema is there.
    if (file.scalar(QStringLiteral("SELECT CAST(to_regclass('tvk_usuario') AS text)")).isValid())
        throw VbError(VbErr::Automation, QStringLiteral("O banco já contém o esquema do sistema"));
    // One joined text in one exec lets the server run the whole schema as a single transaction.
    QString script = QStringLiteral("BEGIN;\n");
    for (const QString& name : scripts) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw VbError(VbErr::Automation, QStringLiteral("%1: %2").arg(name, f.errorString()));
        script += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    script += QStringLiteral("COMMIT;\n");
    db::TransactionGuard transaction([&] { file.exec(QStringLiteral("ROLLBACK")); });
    file.exec(script);
    // Reached only when the batch succeeded, so the ROLLBACK callback is meant for a throwing
    // exec.
    transaction.dismiss();
}

void addServerAccount(const QString& address, const QString& account, const QString& password)
{
    try {
        db::postgres::PostgresAdmin admin(address);
        admin.ensureRole(account, password);
        admin.grantSchemaAccess(account);
    } catch (const db::postgres::PostgresError& e) {
        // Server errors become Automation VbErrors naming the account.
        throw VbError(VbErr::Automation, QStringLiteral("Conta %1: %2").arg(account, e.description()));
    }
}

} // namespace kalmor::admin
