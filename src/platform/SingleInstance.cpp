#include "platform/SingleInstance.h"

#include "platform/Places.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace kalmor::SingleInstance {

namespace {

QString g_lockFolder;
std::unique_ptr<QLockFile> g_lock;

QString lockFolder()
{
    if (!g_lockFolder.isEmpty())
        return g_lockFolder;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

QString lockFilePath()
{
    return QDir(lockFolder()).filePath(Places::executableName() + QStringLiteral(".instance.lock"));
}

bool anotherCopyRuns()
{
    if (g_lock && g_lock->isLocked())
        return false;
    QDir().mkpath(lockFolder());
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // The lock is held for the whole run: age never makes it stale, only a holder that is
    // gone (QLockFile checks the process named in the file).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        g_lock = std::move(lock);
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

void release()
{
    g_lock.reset();
}

void setLockFolder(const QString& folder)
{
    release();
    g_lockFolder = folder;
}

} // namespace kalmor::SingleInstance
