#include <string>

#include "bgl/opaque.h"
#include "bgl/placement.h"
#include "platform/guid.h"
#include "platform/textfile.h"
#include "render/format.h"

namespace tarnwick {

namespace {

std::string Attribute(const char* name, const std::string& text) {
  return std::string(" ") + name + "=\"" + text + '"';
}

std::string GuidText(const GuidBytes& guid) {
  std::string text(platform::kGuidTextSize, '\0');
  platform::FormGuidText(guid.data(), text.data());
  return text;
}

// One line: the position as an airport's is written, the heading in degrees, the scale (left out
// where the record ends before it) and the library object's GUID.
std::string PlacementLine(const Placement& placement) {
  std::string line = "<Placement";
  line += Attribute("lat", PackedCoordToText(placement.Latitude, true, 0));
  line += Attribute("lon", PackedCoordToText(placement.Longitude, false, 0));
  line += Attribute("alt", FixedText(ExactDecimal::FromScaled(placement.Altitude, 3), 5, 2));
  line += Attribute("heading", FixedText(Placement::Degrees(placement.Heading), 5, 2));
  if (placement.Scale) line += Attribute("scale", FixedText(*placement.Scale, 5, 3));
  line += Attribute("guid", GuidText(placement.ObjectGuid));
  return line + "/>";
}

}  // namespace

// A record that the end of the file cuts short draws nothing, as the scan lists no placement of
// it (ListPlacedGuids).
int32_t TSceneryBGLItem::RenderOpen(platform::TextFile& out, uint8_t depth) {
  if (!PlainText || Delivered != DataSize) return 0;
  if (const std::optional<Placement> placement = DecodePlacement(ID, Size, Data)) {
    out.WriteLine(std::string(depth, '\t') + PlacementLine(*placement));
  }
  return 0;
}

}  // namespace tarnwick
