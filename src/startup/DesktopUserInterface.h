#pragma once
// The user interface the program installs at start-up: Qt message boxes, input boxes,
// the server error window and the system stop window, each shown modally.
//
// Boxes show their text as plain text (message texts carry "<p>" and server messages
// carry "<" and ">"), with the requested title, icon, buttons and default button. Escape
// answers Cancel where the box has a Cancel button and OK on an OK-only box; on a Yes/No
// box Escape and the close button do nothing, so that a question about unsaved work is
// never answered by accident. A system-modal box blocks the whole program and stays on top.

#include "util/UserInterface.h"

namespace kalmor {

class DesktopUserInterface final : public UserInterface {
public:
    BoxAnswer showBox(const BoxRequest& request) override;
    std::optional<QString> inputBox(const InputRequest& request) override;
    // Fills the server error window as the server error report does (location
    // "MODULE - routine", the error position counted from 1) and shows it.
    void showServerError(const ServerErrorReport& report) override;
    void showUnexpectedError(const UnexpectedErrorReport& report) override;
};

} // namespace kalmor
