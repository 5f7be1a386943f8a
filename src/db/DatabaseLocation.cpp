#include "db/DatabaseLocation.h"

#include "platform/Places.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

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

// The value of key in section [Aliases] of the aliases file; sections and keys are
// matched ignoring case and the first match wins, as in every INI file of the suite.
QString aliasValue(const QString& alias)
{
    QFile file(Places::profileFilePath(aliasesFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().compare(QLatin1String("Aliases"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inSection && equals > 0 && line.left(equals).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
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
