#include "BusyProcessors.h"

#include "Rounds.h"

#include <csignal>
#include <stdexcept>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kalmor::bench {

BusyProcessors::BusyProcessors()
{
    const std::vector<int> processors = allowedProcessors();
    if (processors.empty())
        throw std::runtime_error("could not read the processors this program may use");
    const pid_t parent = getpid();
    for (int cpu : processors) {
        const pid_t child = fork();
        if (child < 0) {
            stop();
            throw std::runtime_error("could not start a process to keep a processor busy");
        }
        if (child == 0) {
            // Only system calls from here on: the parent has other threads. The child ends
            // with its parent, whatever way the parent ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            // One on each processor: left to the scheduler, two could share one processor
            // for a long while and leave the measured program a processor of its own.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            volatile unsigned long spins = 0;
            for (;;)
                spins = spins + 1;
        }
        m_children.push_back(child);
    }
}

BusyProcessors::~BusyProcessors() { stop(); }

void BusyProcessors::stop()
{
    for (pid_t child : m_children)
        kill(child, SIGKILL);
    for (pid_t child : m_children)
        waitpid(child, nullptr, 0);
    m_children.clear();
}

} // namespace kalmor::bench
