#include "bgl/namelist.h"

namespace tarnwick {

int32_t TNamelistBGLItem::RenderOpen(platform::TextFile&, uint8_t) { return 0; }

}  // namespace tarnwick
