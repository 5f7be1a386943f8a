/*
 * Measures benchmark methods and places processes on processors. alternate runs the methods in a
 * rotating order and collects one timing per round each, which Samples reduces to a minimum and a
 * median. CPU time is read for this process from its clock and for other processes from /proc
 * schedstat, so server backends can be added in. The affinity helpers pin this process and given
 * others to one shared processor or to two different ones; OneProcessorShared saves the affinities
 * first and restores them when it ends.
 */
#include "Rounds.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <sched.h>

namespace kalmor::bench {

// 0 for no values, like median.
double Samples::min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

double Samples::median() const
{
    if (values.empty())
        return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // Odd count takes the middle, even the mean of the two middles: {3,1,2} gives 2, {4,1,3,2}
    // gives 2.5.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

std::vector<Samples> alternate(const std::vector<Method>& methods, int warmups, int rounds)
{
    std::vector<Samples> samples(methods.size());
    for (std::size_t m = 0; m < methods.size(); ++m)
        samples[m].name = methods[m].name;
    // Warm-up runs go in list order and their results are dropped.
    for (int w = 0; w < warmups; ++w)
        for (const Method& method : methods)
            method.run();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < methods.size(); ++i) {
            // The order rotates each round: with three methods, round 0 runs 0,1,2, round 1 runs
            // 1,2,0, round 2 runs 2,0,1, so no method always runs first; with no methods the inner
            // loop never runs, so there is no division by zero.
            const std::size_t m = (i + std::size_t(r)) % methods.size();
            samples[m].values.push_back(methods[m].run());
        }
    return samples;
}

double nanosecondsOf(const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    // Elapsed time, not CPU time.
    return double(timer.nsecsElapsed());
}

double processCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // The CPU time of all this process's threads since it started.
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

namespace {

// The processors a process (0: this one) may run on; empty when they cannot be read.
std::vector<int> processorsOf(qint64 pid)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    // Empty when the affinity cannot be read, e.g. the process has ended; pid 0 is this process.
    if (sched_getaffinity(pid_t(pid), sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
    return processors;
}

bool setProcessors(qint64 pid, const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors)
        CPU_SET(cpu, &set);
    return sched_setaffinity(pid_t(pid), sizeof set, &set) == 0;
}

// This process on processor `mine` and the given processes on processor `theirs`.
bool pin(int mine, int theirs, const std::vector<qint64>& others)
{
    bool all = setProcessors(0, {mine});
    for (qint64 pid : others)
        all = setProcessors(pid, {theirs}) && all;
    return all;
}

} // namespace

std::vector<int> allowedProcessors() { return processorsOf(0); }

bool shareOneProcessor(const std::vector<qint64>& others)
{
    // sched_getcpu returns -1 on failure; otherwise the processor in use becomes the one all the
    // processes share.
    const int here = sched_getcpu();
    return here >= 0 && pin(here, here, others);
}

// Each affinity is saved before any is changed, this process (pid 0) last; m_kept tells whether
// every pin succeeded.
OneProcessorShared::OneProcessorShared(const std::vector<qint64>& others)
{
    for (qint64 pid : others)
        m_before.emplace_back(pid, processorsOf(pid));
    m_before.emplace_back(0, processorsOf(0));
    m_kept = shareOneProcessor(others);
}

OneProcessorShared::~OneProcessorShared()
{
    // Only affinities that could be read are put back; a process that has ended meanwhile simply
    // fails.
    for (const auto& [pid, processors] : m_before)
        if (!processors.empty())
            setProcessors(pid, processors);
}

bool keepApart(const std::vector<qint64>& others)
{
    const int here = sched_getcpu();
    if (here < 0)
        return false;
    // The others go to the first allowed processor that is not the current one; with a single
    // allowed processor nothing is pinned and false is returned.
    for (int cpu : allowedProcessors())
        if (cpu != here)
            return pin(here, cpu, others);
    return false;
}

double otherProcessCpuNanoseconds(qint64 pid)
{
    // The first field of schedstat is the time the process has run on a processor, in nanoseconds;
    // 0 when the process is gone or cannot be read.
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toDouble();
}

double cpuNanosecondsWith(const std::vector<qint64>& others)
{
    // Each count runs from its process's start, so only the difference of two readings measures a
    // stretch of work.
    double ns = processCpuNanoseconds();
    for (qint64 pid : others)
        ns += otherProcessCpuNanoseconds(pid);
    return ns;
}

} // namespace kalmor::bench
