#pragma once
// How the program was launched: the SEG parameter of the command line, kept by start-up,
// and whether the suite's menu started the program.

#include <QString>

namespace kalmor {

// The raw SEG value; empty when the parameter is absent.
QString SegParameter();
// True when SegParameter() is not empty.
bool LaunchedFromMenu();
// Keeps seg and sets LaunchedFromMenu accordingly.
void setSegParameter(const QString& seg);

// Called by the main window when it unloads: when the menu launched the program, closes
// the session and ends the program at once. Otherwise nothing.
void EndIfLaunchedFromMenu();

} // namespace kalmor
