#include "platform/Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalmor::Places {

namespace {
QString g_programFolder;
QString g_profileFolder;
QString g_executableName;

QString fromEnvironment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The install rules put the program's data folder at this path relative to its bin
// folder; finding it there tells an installed program from one in a build folder.
bool isInstalled(const QString& executableFolder)
{
    return QFileInfo(QDir(executableFolder).filePath(QStringLiteral(KALMOR_DATA_FROM_BIN))).isDir();
}

QString perUserDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}
}

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    if (const QString env = fromEnvironment("KALMOR_PROGRAM_DIR"); !env.isEmpty())
        return env;
    if (QCoreApplication::instance())
        return defaultProgramFolder(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString defaultProgramFolder(const QString& executableFolder)
{
    // A system folder such as /usr/bin is no place for a user's files, even for root,
    // who may write there.
    if (!isInstalled(executableFolder) && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    return perUserDataFolder();
}

QString profileFolder()
{
    if (!g_profileFolder.isEmpty())
        return g_profileFolder;
    if (const QString env = fromEnvironment("KALMOR_PROFILE_DIR"); !env.isEmpty())
        return env;
    QString config = fromEnvironment("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/kalmor");
}

QString executableName()
{
    if (!g_executableName.isEmpty())
        return g_executableName;
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("kalmor");
}

QString profileFilePath(const QString& fileName)
{
    if (fileName.contains(QLatin1Char('/')))
        return fileName;
    return QDir(profileFolder()).filePath(fileName);
}

QString programFilePath(const QString& fileName)
{
    return QDir(programFolder()).filePath(fileName);
}

void setProgramFolder(const QString& folder) { g_programFolder = folder; }
void setProfileFolder(const QString& folder) { g_profileFolder = folder; }
void setExecutableName(const QString& name) { g_executableName = name; }

} // namespace kalmor::Places
