#include "bgl/opaque.h"

namespace tarnwick {

int32_t TUnknownBGLItem::RenderOpen(platform::TextFile&, uint8_t) { return 0; }
int32_t TUnknownBGLItem::RenderClose(platform::TextFile&, uint8_t) { return 0; }

}  // namespace tarnwick
