// The GUID tally and the texture list of the library scan.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "scan/guid_tally.h"
#include "scan/texture_list.h"

namespace tarnwick {
namespace {

// EntryText gives the GUID as text, the number of records and the paths joined by semicolons,
// parted by commas. Reading by index keeps the tally's own order, so a comparison checks order as
// well as content.
std::vector<std::string> Entries(const GuidTally& tally) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < tally.Size(); ++i) entries.push_back(tally.EntryText(i));
  return entries;
}

// ForEach hands out views, so each name is copied into a string that stays valid after the list is
// cleared or changed.
std::vector<std::string> Entries(const TextureList& list) {
  std::vector<std::string> entries;
  list.ForEach([&entries](std::string_view name) { entries.emplace_back(name); });
  return entries;
}

// Both GUIDs contain letters, so a spelling that differs only in case can be made from them.
const std::string kA = "{0000000A-0000-0000-0000-00000000000A}";
const std::string kB = "{0000000B-0000-0000-0000-00000000000B}";

// A committer adds a file's GUIDs by their bytes with a path it builds in a buffer of its own:
// the tally keeps each path's text, once per run of records of one file.
TEST(GuidTallyTest, PathsOutliveTheBufferTheyCameIn) {
  // The other fifteen bytes are zero. The first byte is the lowest of the GUID's leading 32-bit
  // group, so 0x0A prints as 0000000A.
  const std::array<uint8_t, 16> a = {0x0A};
  const std::array<uint8_t, 16> b = {0x0B};
  GuidTally tally;
  std::string path = "first.bgl";
  tally.AddGuid(a, path);
  tally.AddGuid(b, path);
  // The same string object is overwritten between calls, so a tally that kept a view of it would
  // list changed text for the earlier records.
  path = "second and longer than any short string.bgl";
  tally.AddGuid(a, path);
  path.clear();
  tally.AddGuid(b, path);  // an empty path is a path too
  // This path was met before, but other files came between: it starts a new run and appears in the
  // entry a second time.
  path = "first.bgl";
  tally.AddGuid(a, path);
  const std::string guidA = "{0000000A-0000-0000-0000-000000000000}";
  const std::string guidB = "{0000000B-0000-0000-0000-000000000000}";
  // The first GUID was added under three paths, giving 3. The second was added under "first.bgl"
  // and then the empty path, so its text ends with the semicolon that comes before the empty one.
  EXPECT_EQ(Entries(tally),
            (std::vector<std::string>{
                guidA + ",3,first.bgl;second and longer than any short string.bgl;first.bgl",
                guidB + ",2,first.bgl;"}));
}

TEST(GuidTallyTest, EntriesInFirstMetOrderWithOnePathPerRecord) {
  const struct {
    const char* Name;
    // A list of pairs keeps repeats and the order of the calls, and the expected text depends on
    // both.
    std::vector<std::pair<std::string, std::string>> Adds;  // GUID, path
    std::vector<std::string> Expected;
  } cases[] = {
      {"nothing", {}, {}},
      {"one record", {{kA, "x.bgl"}}, {kA + ",1,x.bgl"}},
      {"repeats within a file",
       {{kA, "x.bgl"}, {kB, "x.bgl"}, {kA, "x.bgl"}},
       {kA + ",2,x.bgl;x.bgl", kB + ",1,x.bgl"}},
      {"across files, in the order met",
       {{kB, "x.bgl"}, {kA, "x.bgl"}, {kB, "y.bgl"}, {kB, "z.bgl"}},
       {kB + ",3,x.bgl;y.bgl;z.bgl", kA + ",1,x.bgl"}},
      {"letter case does not part a GUID; the first spelling stays",
       {{"{0000000a-0000-0000-0000-00000000000a}", "x.bgl"}, {kA, "y.bgl"}},
       {"{0000000a-0000-0000-0000-00000000000a},2,x.bgl;y.bgl"}},
      {"a file met again later is listed again",
       {{kA, "x.bgl"}, {kB, "y.bgl"}, {kA, "x.bgl"}},
       {kA + ",2,x.bgl;x.bgl", kB + ",1,y.bgl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GuidTally tally;
    for (const auto& [guid, path] : c.Adds) tally.Add(guid, path);
    EXPECT_EQ(Entries(tally), c.Expected);
    // Clearing must drop the entries themselves, not just their counts.
    tally.Clear();
    EXPECT_EQ(tally.Size(), 0u);
  }
}

TEST(TextureListTest, OneEntryPerNameAscendingInTheFirstSpelling) {
  const struct {
    const char* Name;
    // Names beyond ASCII are given as single bytes: \xE9 and \xC9 are the small and capital forms
    // of one accented letter.
    std::vector<std::string> Adds;
    std::vector<std::string> Expected;
  } cases[] = {
      {"ascending without regard to case",
       {"zebra.dds", "Apple.dds", "mango.DDS", "banana.dds"},
       {"Apple.dds", "banana.dds", "mango.DDS", "zebra.dds"}},
      {"the first spelling stays", {"Bark.dds", "BARK.DDS", "bark.dds"}, {"Bark.dds"}},
      {"the first spelling stays outside ASCII",
       {"\xE9t\xE9.dds", "\xC9T\xC9.DDS"},
       {"\xE9t\xE9.dds"}},
      {"the first spelling stays outside ASCII, upper case first",
       {"\xC9T\xC9.DDS", "\xE9t\xE9.dds", "\xC9t\xE9.dds"},
       {"\xC9T\xC9.DDS"}},
      {"the same spelling again", {"a.dds", "a.dds"}, {"a.dds"}},
      {"a spelling seen after another of its name",
       {"leaf.dds", "LEAF.dds", "leaf.dds", "LEAF.dds"},
       {"leaf.dds"}},
      {"the empty name comes first", {"x.dds", "", ""}, {"", "x.dds"}},
      {"a shorter name before a longer one it begins",
       {"bark2.dds", "bark.dds", "bark"},
       {"bark", "bark.dds", "bark2.dds"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TextureList list;
    for (const std::string& name : c.Adds) list.Add(name);
    EXPECT_EQ(Entries(list), c.Expected);
    // Size counts entries, not calls to Add: three spellings of "bark.dds" give 1.
    EXPECT_EQ(list.Size(), c.Expected.size());
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    // A cleared list must take names again and show none of the earlier ones.
    list.Add("again");
    EXPECT_EQ(Entries(list), std::vector<std::string>{"again"});
  }
}

// Windows' order (CompareStringA, NORM_IGNORECASE): symbols before digits before letters, a space
// before "_", digits one by one, "-" left out at the first level, accents after the plain letter.
TEST(TextureListTest, OrderAndSamenessAsWindowsCompares) {
  TextureList list;
  for (const char* name :
       {"b.dds", "B.DDS", "a b.dds", "a_b.dds", "a-b.dds", "A1.dds", "a10.dds", "a2.dds",
        "\xE9t\xE9.dds", "\xC9T\xC9.DDS", "ete.dds", "z.dds", "Z.dds", "~.dds", "", "."}) {
    list.Add(name);
  }
  // Sixteen names give thirteen entries, as the b, z and accented pairs differ only in case.
  // "a10.dds" precedes "a2.dds" because 1 is below 2, and "a-b.dds" sorts as if it were "ab.dds",
  // after the names with a digit in second place. The accent alone keeps "ete.dds" a separate
  // entry.
  EXPECT_EQ(Entries(list), (std::vector<std::string>{
                               "", ".", "~.dds", "a b.dds", "a_b.dds", "A1.dds", "a10.dds",
                               "a2.dds", "a-b.dds", "b.dds", "ete.dds", "\xE9t\xE9.dds", "z.dds"}));
}

}  // namespace
}  // namespace tarnwick
