#include "db/DatabaseLocation.h"

#include "platform/PrivateProfile.h"

#include <QDir>
#include <QStandardPaths>

namespace kalmor::db::DatabaseLocation {

QString aliasesFileName()
{
    return QStringLiteral("kalmor-aliases.ini");
}

QString demoDatabasePath()
{
    const QString configured = qEnvironmentVariable("KALMOR_DEMO_DATABASE");
    if (!configured.isEmpty())
        return configured;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kalmor/demo.sqlite"));
}

namespace {

std::optional<DatabaseAddress> address(const QString& name)
{
    if (name.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return DatabaseAddress{DatabaseAddress::Engine::SQLite, name.mid(7)};
    if (name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return DatabaseAddress{DatabaseAddress::Engine::PostgreSQL, name};
    if (name.compare(QLatin1String("demo"), Qt::CaseInsensitive) == 0)
        return DatabaseAddress{DatabaseAddress::Engine::SQLite, demoDatabasePath()};
    return std::nullopt;
}

// The address an alias names, read as every INI file of the suite is read (the file is
// Windows-1252, as the program writes it). Addresses may be long: the buffer is too.
QString aliasValue(const QString& alias)
{
    return PrivateProfile::readText(aliasesFileName(), QStringLiteral("Aliases"), alias, QString(), 4096);
}

} // namespace

std::optional<DatabaseAddress> resolve(const QString& databaseName)
{
    const QString name = databaseName.trimmed();
    if (auto direct = address(name))
        return direct;
    if (name.isEmpty())
        return std::nullopt;
    // An alias names an address (never another alias).
    return address(aliasValue(name));
}

} // namespace kalmor::db::DatabaseLocation
