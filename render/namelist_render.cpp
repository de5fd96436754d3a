#include <string>

#include "bgl/namelist.h"
#include "platform/textfile.h"

namespace tarnwick {

namespace {

constexpr uint16_t kNameListId = 0x27;

// The five tables in record order: heading and the fixed-part offset of the count.
struct NameGroup {
  const char* heading;
  int64_t countAt;
};
constexpr NameGroup kNameGroups[] = {
    {"\tRegions:", 0}, {"\tCountries:", 2}, {"\tStates:", 4}, {"\tCities:", 6}, {"\tAirports:", 8},
};

}  // namespace

// The comment block is never indented: the depth is not used. Names are taken by position; a
// position that Names does not reach (a table cut short) is written as an empty name.
int32_t TNamelistBGLItem::RenderOpen(platform::TextFile& out, uint8_t) {
  if (ID != kNameListId) return 0;
  out.WriteLine("<!-- ");
  size_t position = 0;
  for (const NameGroup& group : kNameGroups) {
    const uint16_t count = LoadU16(Data, group.countAt);
    if (count == 0) continue;
    out.WriteLine(group.heading);
    for (size_t i = 0; i < count; ++i, ++position) {
      out.Write("\t\t");
      if (position < Names.size()) out.WriteName(Names[position]);
      out.WriteLine();
    }
  }
  out.WriteLine(" -->");
  out.WriteLine();
  return 0;
}

}  // namespace tarnwick
