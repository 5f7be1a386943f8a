#pragma once
// Other work on the machine while a benchmark measures: processes that keep every
// processor busy for as long as the object lives, as a parallel build does.

#include <sys/types.h>

#include <vector>

namespace kalmor::bench {

class BusyProcessors {
public:
    // One spinning process on each processor this program may use.
    BusyProcessors();
    ~BusyProcessors();   // stops them and waits for them to end

    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

    int count() const { return int(m_children.size()); }

private:
    void stop();

    std::vector<pid_t> m_children;
};

} // namespace kalmor::bench
