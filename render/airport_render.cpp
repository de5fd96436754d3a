#include <algorithm>
#include <cstring>
#include <string>

#include "bgl/airport.h"
#include "platform/textfile.h"
#include "render/format.h"

namespace tarnwick {

namespace {

// Airport-tree records with this ID and no children write nothing when closed. In FSX files such
// a child of an airport record holds the airport's name.
constexpr uint16_t kNameChildId = 25;

// A link field that leads to no name is an empty text. As plain text, a name ends at its first
// zero byte.
std::string NameText(const TAirportNameLink* link, const std::string* TAirportNameLink::*field,
                     bool plain) {
  if (link == nullptr || link->*field == nullptr) return {};
  const std::string& name = *(link->*field);
  return plain ? name.substr(0, name.find('\0')) : name;
}

// A name of the name list, or of a name child: an empty one is no name to take.
bool IsNoName(const std::string& name) {
  return name.empty() || name == std::string(1, '\0');
}

// The text of an airport's first name child, up to its first zero byte; empty without one.
std::string ChildName(const TAirportBGLItem& airport) {
  for (const auto& child : airport.Children) {
    if (child->ID != kNameChildId) continue;
    const auto end = std::find(child->Data.begin(), child->Data.end(), uint8_t{0});
    return std::string(child->Data.begin(), end);
  }
  return {};
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Attribute(const char* name, const std::string& text) {
  return std::string(name) + "=\"" + platform::PrintableName(text) + '"';
}

}  // namespace

// ID 3 always; the FSX form (0x3C) and the later one (0xAB) when asked for and when their fixed
// part holds the fields.
bool TAirportBGLItem::DrawsAirportBlock() const {
  if (ID == kAirportRecordID) return true;
  return Forms == AirportForms::Newer &&
         (ID == kFsxAirportRecordID || ID == kLaterAirportRecordID) && DataSize >= kFieldsSize;
}

int32_t TAirportBGLItem::RenderOpen(platform::TextFile& out, uint8_t depth) {
  const std::string indent(depth, '\t');
  if (!DrawsAirportBlock()) {
    if (!PlainText) out.WriteLine(indent);
    return 0;
  }
  const TAirportNameLink* link = NameLinks == nullptr ? nullptr : NameLinks->First(Ident());
  std::string name = NameText(link, &TAirportNameLink::AirportName, PlainText);
  if (ID != kAirportRecordID && IsNoName(name)) name = ChildName(*this);
  const std::string lines[] = {
      "<Airport",
      Attribute("region", NameText(link, &TAirportNameLink::Region, PlainText)),
      Attribute("country", NameText(link, &TAirportNameLink::Country, PlainText)),
      Attribute("state", NameText(link, &TAirportNameLink::State, PlainText)),
      Attribute("city", NameText(link, &TAirportNameLink::City, PlainText)),
      Attribute("name", name),
      Attribute("lat", PackedCoordToText(Latitude(), true, 0)),
      Attribute("lon", PackedCoordToText(Longitude(), false, 0)),
      Attribute("alt", FixedText(ExactDecimal::FromScaled(Altitude(), 3), 5, 2)),
      Attribute("magvar", FixedText(FloatOfBits(MagVarBits()), 3, 1)),
      Attribute("ident", PackedIdentToText(Ident(), 5)) + '>',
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
  if (DrawsAirportBlock()) {
    out.WriteLine(indent + "</Airport>");
  } else if (!PlainText && (AllowsSubs || ID != kNameChildId)) {
    out.WriteLine(indent + "/>");
  }
  return 0;
}

}  // namespace tarnwick
