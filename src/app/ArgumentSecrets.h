#pragma once
// Passwords of the command line out of sight of other users of the machine. The suite's
// menu passes both passwords on the command line (/U=user/password@database for the
// database account, /I=user/password@connection for the suite user, or the whole line
// scrambled behind an "E"); the process list and /proc/PID/cmdline show a process's
// argument memory to everyone. Once the program holds its own copy of the command line,
// it blanks the passwords there, as database command-line clients do.

namespace kalmor {

// Removes the password of every /U= and /I= parameter (the text between the first "/"
// of the value and the "@" after it, or the value's end; parameter names in any case)
// from the arguments, in place: the rest of an argument moves up and the freed bytes
// become zero, so neither the password nor its length shows. A scrambled command line
// (first argument beginning with "E") keeps only the "E" of its scrambled part (up to the
// first blank). Everything else stays as it was; argv[0], the program, is not touched.
void HidePasswordsInArguments(int argc, char* argv[]);

} // namespace kalmor
