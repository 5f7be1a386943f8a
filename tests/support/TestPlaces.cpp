/*
 * Points the program's Places at folders inside a temporary directory, and sets them back to empty
 * when the object goes away. The XDG variables send per-user settings and data under the same
 * directory on platforms that read them.
 */
#include "TestPlaces.h"

#include "platform/Places.h"

#include <QDir>
#include <QStandardPaths>

namespace kalmor::test {

TestPlaces::TestPlaces(const QString& executableName)
{
    // Only program and profile are created here; config and data are left for whatever writes
    // there first.
    QDir(m_dir.path()).mkpath(QStringLiteral("program"));
    QDir(m_dir.path()).mkpath(QStringLiteral("profile"));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    Places::setProgramFolder(programFolder());
    Places::setProfileFolder(profileFolder());
    Places::setExecutableName(executableName);
}

TestPlaces::~TestPlaces()
{
    Places::setProgramFolder({});
    Places::setProfileFolder({});
    Places::setExecutableName({});
}

QString TestPlaces::programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
QString TestPlaces::profileFolder() const { return m_dir.filePath(QStringLiteral("profile")); }

} // namespace kalmor::test
