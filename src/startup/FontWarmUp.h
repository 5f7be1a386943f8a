#pragma once
// Reads the system's font configuration and font list on a second thread while start-up
// goes on with work that needs no font (the password checks, opening the database), so
// that the first window does not wait for it: the font database does this once per
// process, behind its own lock, on whichever thread first asks for a font.

#include <memory>

class QThread;

namespace kalmor {

class FontWarmUp {
public:
    FontWarmUp();
    // Waits for the thread: it must be done before the application object goes.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace kalmor
