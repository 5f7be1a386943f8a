#pragma once
// Core dumps off for the program's process. A core file holds the process's memory, and
// with it the database and suite passwords of the session, readable by whoever reads the
// file (and by whoever may attach a debugger to a dumpable process).

namespace kalmor {

// Marks the process not dumpable and sets its core file size limit to 0. Call first thing.
void DisableCoreDumps();

} // namespace kalmor
