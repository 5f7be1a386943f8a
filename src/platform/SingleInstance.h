#pragma once
// Whether another copy of this program (same executable name) already runs for this user.
//
// The first copy holds a lock file named after the executable in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder). The lock lives until the program ends or
// release() is called; a copy that crashed leaves a file whose process no longer exists,
// which the next copy recognises as stale and takes over.

#include <QString>

namespace kalmor::SingleInstance {

// Tries to take the lock. True when another running copy holds it (this copy then holds
// nothing); false when this copy now holds it, or already did. A lock that cannot be
// taken for any other reason (folder not writable) counts as no other copy, so a broken
// runtime folder never keeps the program from starting.
bool anotherCopyRuns();

// Releases the lock held by this copy, if any.
void release();

// The lock file's path for the current executable name.
QString lockFilePath();

// Test support: the folder of the lock files (empty = back to the default).
void setLockFolder(const QString& folder);

} // namespace kalmor::SingleInstance
