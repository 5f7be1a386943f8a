// Whether another copy of the program runs: a lock file named after the executable.

#include "platform/SingleInstance.h"

#include "TestPlaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kalmor;

class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runningCopyIsSeenUntilReleased();
    void otherExecutableIsNotAnotherCopy();
    void lockOfCrashedCopyIsTakenOver();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestPlaces> m_places;
};

void tst_SingleInstance::init()
{
    m_places = std::make_unique<test::TestPlaces>();
    SingleInstance::setLockFolder(m_dir.path());
}

void tst_SingleInstance::cleanup()
{
    SingleInstance::setLockFolder(QString());
    m_places.reset();
}

void tst_SingleInstance::runningCopyIsSeenUntilReleased()
{
    // Guards against a second copy going unnoticed, and against a lock kept after the end.
    QLockFile otherCopy(SingleInstance::lockFilePath());
    otherCopy.setStaleLockTime(0);
    QVERIFY(otherCopy.tryLock(0));
    QVERIFY(SingleInstance::anotherCopyRuns());
    otherCopy.unlock();

    QVERIFY(!SingleInstance::anotherCopyRuns());
    QVERIFY(!SingleInstance::anotherCopyRuns()); // asking again does not see itself
    QLockFile nextCopy(SingleInstance::lockFilePath());
    QVERIFY(!nextCopy.tryLock(0));
    SingleInstance::release();
    QVERIFY(!QFile::exists(SingleInstance::lockFilePath()));
    QVERIFY(nextCopy.tryLock(0));
}

void tst_SingleInstance::otherExecutableIsNotAnotherCopy()
{
    // Guards against one program of the suite refusing to run beside another.
    QLockFile otherProgram(SingleInstance::lockFilePath());
    QVERIFY(otherProgram.tryLock(0));
    test::TestPlaces otherName(QStringLiteral("KALMOR2"));
    SingleInstance::setLockFolder(m_dir.path());
    QVERIFY(!SingleInstance::anotherCopyRuns());
    SingleInstance::release();
}

void tst_SingleInstance::lockOfCrashedCopyIsTakenOver()
{
    // Guards against a copy that crashed keeping every later copy asking the question.
    // The lock file as a copy leaves it when it dies: its process no longer exists.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile file(SingleInstance::lockFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8()
               + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    file.close();

    QVERIFY(!SingleInstance::anotherCopyRuns());
    QLockFile nextCopy(SingleInstance::lockFilePath());
    QVERIFY(!nextCopy.tryLock(0));
    SingleInstance::release();
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
