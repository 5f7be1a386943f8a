#pragma once
// The program's process entry: creates the application object with the suite's look and
// language, hands the command line over, runs Main and then the event loop for as long as
// the program's windows live.

namespace kalmor {

int runProgram(int argc, char* argv[]);

} // namespace kalmor
