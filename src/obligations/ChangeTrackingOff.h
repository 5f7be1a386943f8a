#pragma once
// Turns the window's change tracking off for a scope, so that the program's own writes
// into the record's controls are not taken for user edits, and puts back what it was.

namespace kalmor {

class ChangeTrackingOff {
public:
    explicit ChangeTrackingOff(bool& tracking) : m_tracking(tracking), m_previous(tracking)
    {
        m_tracking = false;
    }
    ~ChangeTrackingOff() { m_tracking = m_previous; }
    ChangeTrackingOff(const ChangeTrackingOff&) = delete;
    ChangeTrackingOff& operator=(const ChangeTrackingOff&) = delete;

private:
    bool& m_tracking;
    bool m_previous;
};

} // namespace kalmor
