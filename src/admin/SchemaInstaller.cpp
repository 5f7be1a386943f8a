#include "admin/SchemaInstaller.h"

#include "admin/SqliteFile.h"
#include "db/sqlite/SqliteAdmin.h"
#include "util/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kalmor::admin {

QStringList schemaScripts()
{
    QStringList scripts;
    const QDir dir(QStringLiteral(":/schema/sqlite"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << dir.filePath(name);
    return scripts;
}

void createSuiteDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw VbError(VbErr::Automation, QStringLiteral("%1: o arquivo já existe").arg(path));
    const QStringList scripts = schemaScripts();
    if (scripts.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Scripts do esquema ausentes do programa"));

    db::sqlite::createDatabaseFile(path);
    try {
        SqliteFile file(path);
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
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")})
            QFile::remove(path + suffix);
        throw;
    }
}

} // namespace kalmor::admin
