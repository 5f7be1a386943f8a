#include "platform/CoreDumps.h"

#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace kalmor {

void DisableCoreDumps()
{
#if defined(__linux__)
    // Also keeps other processes of the same user from attaching to this one.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace kalmor
