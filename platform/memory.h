#pragma once
// How the process's heap serves threads that each build large, short-lived structures.

namespace tarnwick::platform {

// Has a large block (1 MiB and more) go back to the host when it is freed, whichever thread frees
// it. POSIX (glibc): each thread allocates from an arena of its own, and a freed block that is not
// at the top of its arena stays with the process; by default the size from which blocks are
// mapped apart grows with the blocks freed, so that the large structures of N threads' files could
// keep N times the memory of one. Windows: nothing to do.
void ReturnLargeBlocksToTheHost();

}  // namespace tarnwick::platform
