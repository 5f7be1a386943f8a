#pragma once
// Opens a text in the user's text editor, so the user can read, complete and send it.
//
// The text is written to a temporary file, which is left behind for the editor to open,
// and the first of these is started on it:
//   1. the command configured with setEditorCommand() or, when none is set, the
//      environment variable KALMOR_EDITOR;
//   2. $VISUAL, then $EDITOR;
//   3. the desktop's default application for text files.
// Commands may carry arguments ("kate --new"); the file name is appended as the last one.
// Failing to start anything is not an error for the caller: openText() answers false and
// the caller goes on.
//
// Tests replace the launcher to see what it was given without starting a program.

#include <QString>

#include <functional>

namespace kalmor::EditorLauncher {

// Opens the text in an editor. Answers whether an editor could be started.
bool openText(const QString& text);

// The editor command tried first; empty = KALMOR_EDITOR, then the defaults.
void setEditorCommand(const QString& command);
QString editorCommand();

// Replaces what openText() does; an empty function puts the real launcher back.
// Returns the launcher that was installed before.
using Launcher = std::function<bool(const QString& text)>;
Launcher setLauncher(Launcher launcher);

// The real launcher, for callers and tests that want to wrap it: writes the file and
// starts the editor on it. The file's path is returned through filePath when given.
bool launchEditor(const QString& text, QString* filePath = nullptr);

} // namespace kalmor::EditorLauncher
