#pragma once
// The busy pointer: a nesting counter of busy sections. The pointer is the hourglass
// (Qt::WaitCursor as the application's override cursor) while the depth is above 0.
//
// When somebody restores the default pointer behind the counter's back (for example an
// error report that restores the pointer before showing its box), the next push starts
// again from 0. Safe to call without a QGuiApplication: only the counter moves then.

namespace kalmor {

void PushHourglass();
// Closes one busy section; a pop at depth 0 is harmless.
void PopHourglass();
// Closes every busy section and restores the default pointer.
void ResetHourglass();

int HourglassDepth();

// The busy pointer for the length of a scope: one push now, one pop at the end, whatever
// path the routine leaves by. An error report in between restores the normal pointer by
// itself; the pop then finds nothing to undo.
class BusyScope {
public:
    BusyScope() { PushHourglass(); }
    ~BusyScope() { PopHourglass(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace kalmor
