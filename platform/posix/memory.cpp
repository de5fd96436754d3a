#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>  // defines __GLIBC__ on glibc hosts

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnwick::platform {

void ReturnLargeBlocksToTheHost() {
#if defined(__GLIBC__)
  // A fixed threshold also keeps glibc from raising it as blocks are freed.
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

HeldAddressSpace::HeldAddressSpace(size_t bytes) : bytes_(bytes) {
  void* start = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (start != MAP_FAILED) start_ = start;
}

HeldAddressSpace::~HeldAddressSpace() {
  if (start_ != nullptr) munmap(start_, bytes_);
}

}  // namespace tarnwick::platform
