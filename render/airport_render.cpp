#include <cstring>
#include <string>

#include "bgl/airport.h"
#include "platform/textfile.h"
#include "render/format.h"

namespace tarnwick {

namespace {

// Fixed-part offsets of an airport record (ID 3).
constexpr int64_t kLongitudeAt = 6;
constexpr int64_t kLatitudeAt = 10;
constexpr int64_t kAltitudeAt = 14;
constexpr int64_t kMagVarAt = 30;
constexpr int64_t kIdentAt = 34;
// Airport-tree records with this ID and no children write nothing when closed.
constexpr uint16_t kSilentCloseId = 25;

// A link field that leads to no name is an empty text.
std::string NameText(const TAirportNameLink* link, const std::string* TAirportNameLink::*field) {
  if (link == nullptr || link->*field == nullptr) return {};
  return *(link->*field);
}

float LoadFloat(const std::vector<uint8_t>& data, int64_t offset) {
  const uint32_t bits = LoadU32(data, offset);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Attribute(const char* name, const std::string& text) {
  return std::string(name) + "=\"" + platform::PrintableName(text) + '"';
}

}  // namespace

int32_t TAirportBGLItem::RenderOpen(platform::TextFile& out, uint8_t depth) {
  const std::string indent(depth, '\t');
  if (ID != kAirportRecordID) {
    out.WriteLine(indent);
    return 0;
  }
  const uint32_t ident = LoadU32(Data, kIdentAt);
  const TAirportNameLink* link = NameLinks == nullptr ? nullptr : NameLinks->First(ident);
  const std::string lines[] = {
      "<Airport",
      Attribute("region", NameText(link, &TAirportNameLink::Region)),
      Attribute("country", NameText(link, &TAirportNameLink::Country)),
      Attribute("state", NameText(link, &TAirportNameLink::State)),
      Attribute("city", NameText(link, &TAirportNameLink::City)),
      Attribute("name", NameText(link, &TAirportNameLink::AirportName)),
      Attribute("lat", PackedCoordToText(LoadU32(Data, kLatitudeAt), true, 0)),
      Attribute("lon", PackedCoordToText(LoadU32(Data, kLongitudeAt), false, 0)),
      Attribute("alt", FixedText(ExactDecimal::FromScaled(LoadI32(Data, kAltitudeAt), 3), 5, 2)),
      Attribute("magvar", FixedText(LoadFloat(Data, kMagVarAt), 3, 1)),
      Attribute("ident", PackedIdentToText(ident, 5)) + '>',
  };
  std::string block;
  for (const std::string& line : lines) {
    if (!block.empty()) block += "\r\n";
    block += line;
  }
  IndentLines(block, indent + '\t');
  out.WriteLine(indent + block);
  return 0;
}

int32_t TAirportBGLItem::RenderClose(platform::TextFile& out, uint8_t depth) {
  const std::string indent(depth, '\t');
  if (AllowsSubs) {
    out.WriteLine(indent + (ID == kAirportRecordID ? "</Airport>" : "/>"));
  } else if (ID != kSilentCloseId) {
    out.WriteLine(indent + "/>");
  }
  return 0;
}

}  // namespace tarnwick
