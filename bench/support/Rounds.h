#pragma once
// Timing of several methods doing the same work: each method runs once or more to warm
// up (caches, first-touch page faults, prepared plans), then every round runs each method
// once, the order rotating from round to round so that no method always runs right after
// another one's allocations or writes. Reports the minimum and median of each method.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace kalmor::bench {

struct Samples {
    QString name;
    std::vector<double> values; // one per round, in the unit the method measured
    double min() const;
    double median() const;
};

// A method returns the time of its timed part (callers measure only the work compared,
// not the set-up around it, e.g. the deletes that undo an insert round).
struct Method {
    QString name;
    std::function<double()> run;
};

std::vector<Samples> alternate(const std::vector<Method>& methods, int warmups, int rounds);

// Wall-clock nanoseconds of f().
double nanosecondsOf(const std::function<void()>& f);
// CPU time of this process (user + system), in nanoseconds.
double processCpuNanoseconds();
// CPU time of another process of this machine (a PostgreSQL server's backend), in
// nanoseconds, from the scheduler's own count (/proc/PID/schedstat); 0 when unreadable.
double otherProcessCpuNanoseconds(qint64 pid);
// This process's CPU time plus that of the given processes (the server backends serving
// it), in nanoseconds.
double cpuNanosecondsWith(const std::vector<qint64>& others);

// The processors this program may run on (empty when they cannot be read).
std::vector<int> allowedProcessors();

// Keeps this process (the threads it starts later too) and the given processes on the
// processor it runs on now. A client and its server backend that answer each other in
// turn otherwise wake each other on the other processor at every round trip; on a virtual
// machine that makes their CPU time per statement vary two to four times from round to
// round, for both sides alike. False when a process could not be moved (no right to).
bool shareOneProcessor(const std::vector<qint64>& others);

// shareOneProcessor for as long as it lives; afterwards this process and the given ones
// may run on the processors each could use before (so that later measurements load the
// whole machine again).
class OneProcessorShared {
public:
    explicit OneProcessorShared(const std::vector<qint64>& others);
    ~OneProcessorShared();
    OneProcessorShared(const OneProcessorShared&) = delete;
    OneProcessorShared& operator=(const OneProcessorShared&) = delete;
    bool kept() const { return m_kept; }

private:
    std::vector<std::pair<qint64, std::vector<int>>> m_before; // process (0: this one), its processors
    bool m_kept = false;
};

// Keeps this process on the processor it runs on now and the given processes (server
// backends) on another one, as a client and its server on two machines. Left to the
// scheduler, they sometimes share a processor and sometimes not, so that a read streamed
// from the server takes a third longer in some rounds than in others. False when there is
// no other processor or a process could not be moved.
bool keepApart(const std::vector<qint64>& others);

} // namespace kalmor::bench
