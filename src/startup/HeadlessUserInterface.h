#pragma once
// The user interface of a program running where no person can see a window (the
// offscreen and minimal platforms: scripts, package checks, remote runs without a
// display). A box there could never be answered and would leave the program waiting
// forever, so every box is written to standard error instead, prefixed with the
// executable's name:
//
// - a box with only an OK button, the server error window and the system stop window
//   only inform: written, they count as closed, as a person could only have closed them;
// - a question or an input box is never answered on the user's behalf: it is written
//   with the note that no one can answer it, and the program ends with exit status 1.
//
// The program's own windows (login, criterion, main window) still open as they would;
// this only keeps a box from holding a run that nobody watches.

#include "util/UserInterface.h"

namespace kalmor {

class HeadlessUserInterface final : public UserInterface {
public:
    BoxAnswer showBox(const BoxRequest& request) override;
    std::optional<QString> inputBox(const InputRequest& request) override;
    void showServerError(const ServerErrorReport& report) override;
    void showUnexpectedError(const UnexpectedErrorReport& report) override;

    // True on a platform whose windows no person sees.
    static bool platformIsHeadless();
};

} // namespace kalmor
