#include "util/FileExists.h"

#include "util/RuntimeErrorText.h"
#include "util/StringLib.h"
#include "util/UserInterface.h"
#include "util/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace kalmor {

namespace {

// On a system with drive letters a removable drive without a disk makes the test fail
// with "disk not ready" and the user is asked to insert one and try again. There are no
// such drives here: a missing medium is a missing path, so that question never comes up.

enum class Probe { Found, NotFound, PathMissing, Failed };

struct ProbeResult {
    Probe kind = Probe::NotFound;
    int errorNumber = 0;
};

// Qt's file information says only "exists or not"; the reason a look-up failed (missing
// folder, no permission, name too long) comes from stat's errno.
ProbeResult statPath(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.contains('\0'))
        return {Probe::Failed, VbErr::BadFileName};
    struct stat info {};
    if (::stat(native.constData(), &info) == 0)
        return {S_ISREG(info.st_mode) ? Probe::Found : Probe::NotFound};
    switch (errno) {
    case ENOENT: {
        const QFileInfo parent(QFileInfo(path).absolutePath());
        if (parent.isDir())
            return {Probe::NotFound};
        return {Probe::PathMissing, VbErr::PathNotFound};
    }
    case ENOTDIR:
        return {Probe::PathMissing, VbErr::PathNotFound};
    case ENAMETOOLONG:
        return {Probe::Failed, VbErr::BadFileName};
    default: // EACCES and anything else the system refuses
        return {Probe::Failed, VbErr::PathFileAccess};
    }
}

ProbeResult matchPattern(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const ProbeResult folderProbe = statPath(folder + QStringLiteral("/."));
    if (folderProbe.kind == Probe::PathMissing || folderProbe.kind == Probe::Failed)
        return folderProbe;
    if (!QFileInfo(folder).isDir())
        return {Probe::PathMissing, VbErr::PathNotFound};
    // Names on this file system differ by case, so patterns do as well.
    const QStringList matches = QDir(folder).entryList({info.fileName()}, QDir::Files | QDir::CaseSensitive);
    return {matches.isEmpty() ? Probe::NotFound : Probe::Found};
}

bool isPattern(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

bool FileExists(const QString& path)
{
    if (IsBlank(path))
        return false;
    const ProbeResult probe = isPattern(path) ? matchPattern(path) : statPath(path);
    switch (probe.kind) {
    case Probe::Found:
        return true;
    case Probe::NotFound:
        return false;
    case Probe::PathMissing:
        userInterface().showBox({QStringLiteral("Este drive ou caminho nao existe: ") + path,
                                 QString(), BoxIcon::Exclamation});
        return false;
    case Probe::Failed:
        userInterface().showBox({QStringLiteral("Erro nao esperado : %1-%2")
                                     .arg(probe.errorNumber)
                                     .arg(RuntimeErrorText(probe.errorNumber)),
                                 QString(), BoxIcon::Critical});
        return false;
    }
    return false;
}

} // namespace kalmor
