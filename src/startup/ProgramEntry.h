#pragma once
// The program's process entry: creates the application object, hands the command line
// over, assembles the program with the desktop's user interface and runs it.

namespace kalmor {

int runProgram(int argc, char* argv[]);

} // namespace kalmor
