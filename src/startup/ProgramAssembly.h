#pragma once
// The one assembly of the running program.
//
// The executable's entry (runProgram) and every test that runs the whole program go through
// AssembleProgram and StartProgram; a test replaces only the person at the screen (its
// scripted user interface) and the clock, so what the tests drive is the program users start.
//
// AssembleProgram sets up, on the application object that exists: the suite's look
// (Fusion) and language (Brazilian Portuguese, Qt's own texts included), the application's
// names, the user interface that shows boxes, input boxes, the server error window and the
// system stop window, and every window that a lower layer opens through a routine installed
// here: the list of values window behind the list-of-values calls and the login window
// both as the chooser of the data source and as the login of the suite user. The main
// window gets the about window behind its "&Sobre..." where it is made (ShowMainWindow).
// It may run again (each test run does); the last call's user interface is the one in
// place.

#include <memory>

namespace kalmor {

class UserInterface;

// person: the user interface to install; null keeps the one already installed (a test's
// scripted person).
void AssembleProgram(std::unique_ptr<UserInterface> person);

// Main, guarded: an end of the program unwinds quietly, and a failure no routine expected
// is shown in the system stop window and ends the program (there is no window to go on
// with). True when the program lives on (its main window is open).
bool StartProgram();

// StartProgram, then the event loop for as long as the program lives. The exit code.
int RunProgram();

} // namespace kalmor
