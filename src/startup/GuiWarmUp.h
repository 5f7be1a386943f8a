#pragma once
// Does on a second thread, while start-up goes on with work that needs none of it (the
// password checks, opening the database), the slow first steps of the window toolkit that
// any thread may take and that are then kept for the whole process, so that the first
// windows do not wait for them:
// - the system's font configuration and font list;
// - the matching of the application's font, regular and bold, to the system's fonts;
// - loading the image format plugins, which the first icon of a window otherwise loads.

#include <memory>

class QThread;

namespace kalmor {

class GuiWarmUp {
public:
    GuiWarmUp();
    // Waits for the thread: it must be done before the application object goes.
    ~GuiWarmUp();
    GuiWarmUp(const GuiWarmUp&) = delete;
    GuiWarmUp& operator=(const GuiWarmUp&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace kalmor
