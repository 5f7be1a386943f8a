#pragma once
// The one way the program ends.
//
// EndProgram() stops every running event loop (modal ones included), closes every
// window, marks the program as ended and unwinds the calling routine by throwing
// ProgramEnded. Handler guards and the entry routine catch ProgramEnded silently, so it
// never crosses an event-loop boundary. Code that resumes after a modal loop returns
// must check programHasEnded() (runModal() does) so nothing else runs afterwards.
//
// Tests observe the end in-process with programHasEnded() and resetProgramEnd().

#include <functional>

class QDialog;

namespace kalmor {

// Thrown to unwind after the program has ended. Deliberately not a std::exception so
// that ordinary error handlers cannot swallow it.
struct ProgramEnded {
    int exitCode = 0;
};

[[noreturn]] void EndProgram(int exitCode = 0);
bool programHasEnded();
int programExitCode();

// Throws ProgramEnded again when the program has already ended; called after every
// return from a nested event loop.
void throwIfProgramEnded();

// Runs the dialog modally; when the program ended while it was open, unwinds.
int runModal(QDialog& dialog);

// Work that must run when the program ends, whatever the path (for example releasing
// the single-instance lock). Runs once, in reverse order of registration.
void addProgramEndHook(std::function<void()> hook);

// Test support: forget that the program ended and drop the hooks.
void resetProgramEnd();

} // namespace kalmor
