#pragma once
// What the C library does with memory the program frees. The process keeps one policy,
// set here: large result sets reuse the room the previous one freed, and a window that has
// just let go of a large set hands the wholly free pages back. Both do nothing where the
// C library is not glibc.

namespace kalmor {

// Keeps freed memory for reuse (up to 512 MB) and takes blocks up to 32 MB from the heap:
// by default glibc hands memory at the top of the heap, and every block above 128 KB, back
// to the system, so each new large result set pays again for fresh pages, which costs more
// than reading its rows. Takes effect once per process; later calls do nothing.
void keepFreedMemoryForReuse();

// Hands the pages that have become wholly free back to the system now, whatever the
// policy above keeps.
void returnFreedMemory();

} // namespace kalmor
