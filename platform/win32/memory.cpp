#include "platform/memory.h"

namespace tarnwick::platform {

// The Windows heap gives large blocks back by itself.
void ReturnLargeBlocksToTheHost() {}

}  // namespace tarnwick::platform
