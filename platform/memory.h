#pragma once
// How the process's heap serves threads that each build large, short-lived structures.

#include <cstddef>

namespace tarnwick::platform {

// Has a large block (1 MiB and more) go back to the host when it is freed, whichever thread frees
// it. POSIX (glibc): each thread allocates from an arena of its own, and a freed block that is not
// at the top of its arena stays with the process; by default the size from which blocks are
// mapped apart grows with the blocks freed, so that the large structures of N threads' files could
// keep N times the memory of one. Windows: nothing to do.
void ReturnLargeBlocksToTheHost();

// Address space held apart for as long as the object lives (reserved, never touched). A thread's
// start takes its stack's address space; one held apart while a thread starts keeps that much
// free for the threads already running once it is given back, on a host whose limit on the
// address space the stacks would fill. Held() is false when the host could not give it.
class HeldAddressSpace {
 public:
  explicit HeldAddressSpace(size_t bytes);
  ~HeldAddressSpace();
  HeldAddressSpace(const HeldAddressSpace&) = delete;
  HeldAddressSpace& operator=(const HeldAddressSpace&) = delete;
  bool Held() const { return start_ != nullptr; }

 private:
  void* start_ = nullptr;
  size_t bytes_ = 0;
};

}  // namespace tarnwick::platform
