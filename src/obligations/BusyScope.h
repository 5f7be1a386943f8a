#pragma once
// The busy pointer for the length of a scope: one push now, one pop at the end, whatever
// path the routine leaves by. An error report in between restores the normal pointer by
// itself; the pop then finds nothing to undo.

#include "util/Hourglass.h"

namespace kalmor {

class BusyScope {
public:
    BusyScope() { PushHourglass(); }
    ~BusyScope() { PopHourglass(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace kalmor
