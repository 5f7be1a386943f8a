#include "platform/FreedMemory.h"

// <cstdlib> first: __GLIBC__ is defined by the C library's own headers, so it must be
// tested only after one of them is in.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kalmor {

void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace kalmor
