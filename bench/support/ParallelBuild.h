#pragma once
// Other work on the machine while a benchmark measures: a real build of KALMOR's own
// sources, in a fresh build folder of its own and without the compiler cache, with as many
// compilers at once as this program has processors, for as long as the object lives.
// Unlike spinning processes it also competes for the caches, memory and disk.

#include <QProcess>
#include <QTemporaryDir>

#include <sys/types.h>

#include <vector>

namespace kalmor::bench {

class ParallelBuild {
public:
    // Configures the build folder, starts the build and returns a second after as many
    // compilers as it has jobs are running; throws when it cannot get there.
    ParallelBuild();
    ~ParallelBuild();   // stops the build, all its processes, and removes its folder

    ParallelBuild(const ParallelBuild&) = delete;
    ParallelBuild& operator=(const ParallelBuild&) = delete;

    int jobs() const { return m_jobs; }
    // Throws unless the build is still going: a load that ended early measures nothing.
    void checkStillRunning();

private:
    struct Process {
        pid_t pid;
        QByteArray name;
    };
    // The processes of the build's session: the build tool, its jobs and their compilers
    // (the build tool puts each job in a process group of its own).
    std::vector<Process> processes() const;
    int compilersRunning() const;
    void stop();

    QTemporaryDir m_folder;
    int m_jobs = 0;
    QProcess m_build;     // the build tool, leading a session of its own
    qint64 m_session = 0;
};

} // namespace kalmor::bench
