#include "bgl/airport.h"

namespace tarnwick {

int32_t TAirportBGLItem::RenderOpen(platform::TextFile&, uint8_t) { return 0; }
int32_t TAirportBGLItem::RenderClose(platform::TextFile&, uint8_t) { return 0; }

}  // namespace tarnwick
