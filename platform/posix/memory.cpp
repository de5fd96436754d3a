#include "platform/memory.h"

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

}  // namespace tarnwick::platform
