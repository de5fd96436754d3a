#include "platform/memory.h"

#include <windows.h>

namespace tarnwick::platform {

// The Windows heap gives large blocks back by itself.
void ReturnLargeBlocksToTheHost() {}

HeldAddressSpace::HeldAddressSpace(size_t bytes) : bytes_(bytes) {
  start_ = VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

HeldAddressSpace::~HeldAddressSpace() {
  if (start_ != nullptr) VirtualFree(start_, 0, MEM_RELEASE);
}

}  // namespace tarnwick::platform
