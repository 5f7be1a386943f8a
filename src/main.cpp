/*
 * Hands the arguments to runProgram and returns its result as the exit code.
 */
#include "startup/ProgramEntry.h"

int main(int argc, char* argv[])
{
    return kalmor::runProgram(argc, argv);
}
