#include "Rounds.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <sched.h>

namespace kalmor::bench {

double Samples::min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

double Samples::median() const
{
    if (values.empty())
        return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

std::vector<Samples> alternate(const std::vector<Method>& methods, int warmups, int rounds)
{
    std::vector<Samples> samples(methods.size());
    for (std::size_t m = 0; m < methods.size(); ++m)
        samples[m].name = methods[m].name;
    for (int w = 0; w < warmups; ++w)
        for (const Method& method : methods)
            method.run();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < methods.size(); ++i) {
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
    return double(timer.nsecsElapsed());
}

double processCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

std::vector<int> allowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
    return processors;
}

namespace {

// This process on processor `mine` and the given processes on processor `theirs`.
bool pin(int mine, int theirs, const std::vector<qint64>& others)
{
    cpu_set_t own, their;
    CPU_ZERO(&own);
    CPU_SET(mine, &own);
    CPU_ZERO(&their);
    CPU_SET(theirs, &their);
    bool all = sched_setaffinity(0, sizeof own, &own) == 0;
    for (qint64 pid : others)
        all = sched_setaffinity(pid_t(pid), sizeof their, &their) == 0 && all;
    return all;
}

} // namespace

bool shareOneProcessor(const std::vector<qint64>& others)
{
    const int here = sched_getcpu();
    return here >= 0 && pin(here, here, others);
}

bool keepApart(const std::vector<qint64>& others)
{
    const int here = sched_getcpu();
    if (here < 0)
        return false;
    for (int cpu : allowedProcessors())
        if (cpu != here)
            return pin(here, cpu, others);
    return false;
}

double otherProcessCpuNanoseconds(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toDouble();
}

} // namespace kalmor::bench
