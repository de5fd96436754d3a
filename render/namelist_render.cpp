#include <string>
#include <string_view>

#include "bgl/namelist.h"
#include "platform/textfile.h"

namespace tarnwick {

namespace {

// The five tables in record order, with their headings.
struct NameGroup {
  const char* heading;
  NameTable table;
};
constexpr NameGroup kNameGroups[] = {
    {"\tRegions:", NameTable::Regions},   {"\tCountries:", NameTable::Countries},
    {"\tStates:", NameTable::States},     {"\tCities:", NameTable::Cities},
    {"\tAirports:", NameTable::Airports},
};

}  // namespace

// The comment block is never indented: the depth is not used. Names are taken by position; a
// position that Names does not reach (a table cut short) is written as an empty name.
int32_t TNamelistBGLItem::RenderOpen(platform::TextFile& out, uint8_t) {
  if (ID != kNameListRecordID) return 0;
  out.WriteLine("<!-- ");
  size_t position = 0;
  for (const NameGroup& group : kNameGroups) {
    const uint16_t count = NameCount(group.table);
    if (count == 0) continue;
    out.WriteLine(group.heading);
    for (size_t i = 0; i < count; ++i, ++position) {
      out.Write("\t\t");
      if (position < Names.size()) {
        const std::string_view name = Names[position];
        out.WriteName(PlainText ? name.substr(0, name.find('\0')) : name);
      }
      out.WriteLine();
    }
  }
  out.WriteLine(" -->");
  out.WriteLine();
  return 0;
}

}  // namespace tarnwick
