#include "ParallelBuild.h"

#include "Rounds.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace kalmor::bench {

namespace {

std::runtime_error buildError(const QString& what, const QString& logPath)
{
    QFile log(logPath);
    QString tail;
    if (log.open(QIODevice::ReadOnly))
        tail = QString::fromLocal8Bit(log.readAll().right(2000));
    return std::runtime_error(QStringLiteral("parallel build: %1\n%2").arg(what, tail).toStdString());
}

// A fresh folder must not pick up a compiler cache: every compile has to be real work.
QProcessEnvironment uncachedEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("CMAKE_CXX_COMPILER_LAUNCHER"));
    environment.insert(QStringLiteral("CCACHE_DISABLE"), QStringLiteral("1"));
    return environment;
}

} // namespace

ParallelBuild::ParallelBuild()
{
    if (!m_folder.isValid())
        throw std::runtime_error("parallel build: could not make a build folder");
    m_jobs = int(allowedProcessors().size());
    if (m_jobs == 0)
        throw std::runtime_error("parallel build: could not read the processors this program may use");
    const QString log = m_folder.filePath(QStringLiteral("build.log"));
    const QString tree = m_folder.filePath(QStringLiteral("tree"));

    QProcess configure;
    configure.setProcessEnvironment(uncachedEnvironment());
    configure.setStandardOutputFile(log);
    configure.setProcessChannelMode(QProcess::MergedChannels);
    configure.start(QStringLiteral(KALMOR_CMAKE),
                    {QStringLiteral("-S"), QStringLiteral(KALMOR_SOURCE_DIR), QStringLiteral("-B"), tree,
                     QStringLiteral("-G"), QStringLiteral(KALMOR_CMAKE_GENERATOR),
                     QStringLiteral("-DCMAKE_BUILD_TYPE=RelWithDebInfo")});
    if (!configure.waitForFinished(300000) || configure.exitStatus() != QProcess::NormalExit
        || configure.exitCode() != 0)
        throw buildError(QStringLiteral("configuring failed"), log);

    m_build.setProcessEnvironment(uncachedEnvironment());
    m_build.setStandardOutputFile(log, QIODevice::Append);
    m_build.setProcessChannelMode(QProcess::MergedChannels);
    // A session of its own, so that its compilers can be told from any other on the machine
    // and stopped with it; and the build tool ends with this program whatever way it ends.
    m_build.setChildProcessModifier([] {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    // The build tool itself rather than "cmake --build", so that it is the process that
    // ends with this program (make and ninja take the same two options).
    m_build.start(QStringLiteral(KALMOR_MAKE_PROGRAM), {QStringLiteral("-C"), tree, QStringLiteral("-j"), QString::number(m_jobs)});
    if (!m_build.waitForStarted())
        throw buildError(QStringLiteral("the build did not start"), log);
    // Stopping the build kills every process of its session: never this program's own.
    if (getsid(pid_t(m_build.processId())) != pid_t(m_build.processId())) {
        m_build.kill();
        m_build.waitForFinished();
        throw buildError(QStringLiteral("the build did not get a session of its own"), log);
    }
    m_session = m_build.processId();

    const QDeadlineTimer deadline(120000);
    while (compilersRunning() < m_jobs) {
        checkStillRunning();
        if (deadline.hasExpired()) {
            stop();
            throw buildError(QStringLiteral("%1 compilers were not running within two minutes").arg(m_jobs), log);
        }
        QThread::msleep(50);
    }
    // Past their start, compilers are into the headers and the optimiser: the steady load
    // of a build.
    QThread::msleep(1000);
    checkStillRunning();
}

ParallelBuild::~ParallelBuild() { stop(); }

std::vector<ParallelBuild::Process> ParallelBuild::processes() const
{
    std::vector<Process> found;
    if (m_session <= 0)
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;   // not a process, or one that has just ended
        // "pid (name) state parent group session ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // An ended process waiting to be reaped ("Z") does no more work.
        if (fields.size() > 3 && fields[3].toLongLong() == m_session && fields[0] != "Z")
            found.push_back({pid_t(entry.toInt()), line.mid(open + 1, close - open - 1)});
    }
    return found;
}

int ParallelBuild::compilersRunning() const
{
    int compilers = 0;
    for (const Process& process : processes())
        compilers += process.name == "cc1plus" || process.name.startsWith("clang");
    return compilers;
}

void ParallelBuild::checkStillRunning()
{
    if (m_build.state() == QProcess::NotRunning || m_build.waitForFinished(0))
        throw buildError(QStringLiteral("the build ended (exit code %1) while it was meant to load the machine")
                             .arg(m_build.exitCode()),
                         m_folder.filePath(QStringLiteral("build.log")));
}

void ParallelBuild::stop()
{
    if (m_build.state() == QProcess::NotRunning)
        return;
    // Interrupted, the build tool stops its jobs itself; whatever is left goes the hard way.
    kill(-pid_t(m_session), SIGTERM);
    m_build.waitForFinished(10000);
    // The next measurement must not start with compilers still ending.
    const QDeadlineTimer deadline(10000);
    for (std::vector<Process> left = processes(); !left.empty() && !deadline.hasExpired(); left = processes()) {
        for (const Process& process : left)
            kill(process.pid, SIGKILL);
        QThread::msleep(10);
    }
    if (m_build.state() != QProcess::NotRunning)
        m_build.waitForFinished();
}

} // namespace kalmor::bench
