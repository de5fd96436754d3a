// The GUID tally behind tarnwick_g.csv: its entries and paths, and against the plain rule it stands
// for, over enough GUIDs to make its table grow: a linear scan by name, compared without regard to
// case, appending new entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fatal.h"
#include "platform/textfile.h"
#include "scan/block_paths.h"
#include "scan/guid_tally.h"

namespace tarnwick {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The rule written out: entry text "name,count,paths", found by a scan from the first entry.
class PlainTally {
 public:
  void Add(const std::string& guid, const std::string& path) {
    const std::string name = Upper(guid);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) {
        entries_[i].second.push_back(path);
        return;
      }
    }
    names_.push_back(name);
    entries_.push_back({guid, {path}});
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& [guid, paths] : entries_) {
      std::string line = guid + "," + std::to_string(paths.size()) + ",";
      for (size_t i = 0; i < paths.size(); ++i) line += (i ? ";" : "") + paths[i];
      lines.push_back(line);
    }
    return lines;
  }

 private:
  std::vector<std::string> names_;  // upper case, for the comparison
  std::vector<std::pair<std::string, std::vector<std::string>>> entries_;
};

std::string GuidText(uint32_t n, bool lower) {
  static const char* const kDigits[] = {"0123456789ABCDEF", "0123456789abcdef"};
  std::string text = "{00000000-0000-0000-0000-000000000000}";
  uint64_t bits = n * 0x9E3779B97F4A7C15ull;
  for (size_t at = 1; at + 1 < text.size(); ++at) {
    if (text[at] == '-') continue;
    text[at] = kDigits[lower][bits & 0xF];
    bits = (bits >> 4) | (static_cast<uint64_t>(n) << 60);
  }
  return text;
}

TEST(GuidTallyTest, AgreesWithTheLinearRuleOverManyGuids) {
  GuidTally tally;
  PlainTally plain;
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int i = 0; i < 4000; ++i) {
    const uint32_t n = next() % 1500;  // repeats within and across files; the table grows
    std::string guid = GuidText(n, next() % 7 == 0);
    if (next() % 50 == 0) guid = "not a GUID " + std::to_string(n % 20);  // any other text
    if (next() % 80 == 0) guid = Upper(guid) + "x";
    const std::string path = "/a/file" + std::to_string(i / 40) + ".bgl";
    tally.Add(guid, path);
    plain.Add(guid, path);
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < tally.Size(); ++i) lines.push_back(tally.EntryText(i));
  EXPECT_EQ(lines, plain.Lines());
}

// The registry text of 16 digits, upper case.
std::string TextOfDigits(const std::array<uint8_t, 16>& digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "{";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[digits[i] >> 4];
    text += kHex[digits[i] & 0xF];
  }
  return text + "}";
}

// The bytes in a Windows GUID's memory layout whose registry text has these digits.
std::array<uint8_t, 16> BytesOfDigits(const std::array<uint8_t, 16>& digits) {
  constexpr std::array<uint8_t, 16> kDigitsOfByte = {3, 2, 1,  0,  5,  4,  7,  6,
                                                     8, 9, 10, 11, 12, 13, 14, 15};
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = digits[kDigitsOfByte[i]];
  return bytes;
}

// GUIDs that share their first 8 bytes are still distinct. The table reads an entry only when the
// 32-bit tags of two hashes agree; among 300,000 GUIDs whose other 8 bytes are random, some tags
// agree whatever the hash (about ten pairs, none with a chance of 1 in 30,000), so a comparison of
// the first 8 bytes alone merges some of them. The first pair shares a tag in today's table. Each
// GUID is met twice, and by the linear rule each is an entry of its own, first met first, holding
// both files.
TEST(GuidTallyTest, GuidsSharingTheirFirstEightBytesAreDistinct) {
  using Digits = std::array<uint8_t, 16>;
  std::vector<Digits> guids = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0xC4, 0x32, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0xDA, 0x44, 0, 0, 0, 0, 0, 0},
  };
  uint64_t state = 2023;
  while (guids.size() < 300000) {
    // splitmix64: the last 8 bytes
    uint64_t bits = (state += 0x9E3779B97F4A7C15ull);
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;
    Digits digits;
    std::fill(digits.begin(), digits.begin() + 8, uint8_t{0xA5});
    for (size_t at = 8; at < 16; ++at, bits >>= 8) digits[at] = static_cast<uint8_t>(bits);
    guids.push_back(digits);
  }
  GuidTally tally;
  for (const Digits& digits : guids) tally.AddGuid(BytesOfDigits(digits), "first.bgl");
  for (const Digits& digits : guids) tally.AddGuid(BytesOfDigits(digits), "second.bgl");
  ASSERT_EQ(tally.Size(), guids.size());
  size_t wrong = 0;
  for (size_t i = 0; i < guids.size(); ++i) {
    const std::string expected = TextOfDigits(guids[i]) + ",2,first.bgl;second.bgl";
    const std::string entry = tally.EntryText(i);
    if (entry != expected && ++wrong <= 3) ADD_FAILURE() << "entry " << i << ": " << entry;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(GuidTallyTest, TextsCloseToTheRegistryFormAreEntriesOfTheirOwn) {
  const std::string guid = "{0000000A-0000-0000-0000-00000000000A}";
  GuidTally tally;
  for (const std::string& text :
       {guid, std::string("{0000000A-0000-0000-0000-00000000000G}"),
        std::string("{0000000A-0000-0000-0000+00000000000A}"), guid.substr(0, 37),
        std::string("(0000000A-0000-0000-0000-00000000000A)"), std::string()}) {
    tally.Add(text, "x.bgl");
  }
  ASSERT_EQ(tally.Size(), 6u);
  EXPECT_EQ(tally.EntryText(0), guid + ",1,x.bgl");
  EXPECT_EQ(tally.EntryText(5), ",1,x.bgl");
}

// A text that is no GUID meets its spellings in any letter case as one entry, which keeps the
// spelling first met.
TEST(GuidTallyTest, TextsThatAreNoGuidMeetWithoutRegardToCase) {
  const char* const texts[] = {
      "Not a GUID", "{0000000a-0000-0000-0000-00000000000g}", "NOT A GUID",
      "not a guid", "{0000000A-0000-0000-0000-00000000000G}", "not a guid!"};
  GuidTally tally;
  for (size_t i = 0; i < std::size(texts); ++i) tally.Add(texts[i], std::to_string(i) + ".bgl");
  ASSERT_EQ(tally.Size(), 3u);
  EXPECT_EQ(tally.EntryText(0), "Not a GUID,3,0.bgl;2.bgl;3.bgl");
  EXPECT_EQ(tally.EntryText(1), "{0000000a-0000-0000-0000-00000000000g},2,1.bgl;4.bgl");
  EXPECT_EQ(tally.EntryText(2), "not a guid!,1,5.bgl");
}

// A model's GUID is tallied by its bytes, in a Windows GUID's memory layout: it meets the entry of
// its text in either letter case, and is written in the registry form.
TEST(GuidTallyBytes, AreTheGuidOfTheirRegistryText) {
  const std::array<uint8_t, 16> bytes = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                         0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  GuidTally tally;
  tally.AddGuid(bytes, "a.bgl");
  tally.Add("{12345678-9abc-def0-0123-456789abcdef}", "b.bgl");
  tally.AddGuid(bytes, "c.bgl");
  ASSERT_EQ(tally.Size(), 1u);
  EXPECT_EQ(tally.EntryText(0), "{12345678-9ABC-DEF0-0123-456789ABCDEF},3,a.bgl;b.bgl;c.bgl");

  GuidTally textFirst;
  textFirst.Add("{12345678-9abc-def0-0123-456789abcdef}", "b.bgl");
  textFirst.AddGuid(bytes, "a.bgl");
  ASSERT_EQ(textFirst.Size(), 1u);
  EXPECT_EQ(textFirst.EntryText(0), "{12345678-9abc-def0-0123-456789abcdef},2,b.bgl;a.bgl");
}

// The report's lines formed in pieces by several threads are those of one thread, in order; a
// write that fails still ends the writing with its error.
TEST(GuidTallyTest, LinesFormedOnThreadsAreTheLinesOfOne) {
  GuidTally tally;
  for (uint32_t i = 0; i < 30000; ++i) {
    std::array<uint8_t, 16> bytes{};
    for (int b = 0; b < 4; ++b)
      bytes[static_cast<size_t>(b)] = static_cast<uint8_t>((i * 7919) >> (8 * b));
    const std::string path =
        "area " + std::to_string(i / 100) + (i % 13 == 0 ? "/a,\"b.bgl" : "/c.bgl");
    tally.AddGuid(bytes, path);
    if (i % 5 == 0) tally.AddGuid(bytes, path + ";again");
  }
  const auto written = [&tally](unsigned threads) {
    std::string text;
    platform::TextFile out(std::make_unique<platform::MemorySink>(text), "memory");
    tally.WriteEntries(out, threads, Spin{64});
    out.Close();
    return text;
  };
  const std::string one = written(1);
  ASSERT_GT(one.size(), 600000u);
  for (const unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(written(threads), one) << threads;

  class FullDisk : public platform::ByteSink {
   public:
    bool Write(const char*, size_t) override { return false; }
    bool Close() override { return true; }
    std::string Error() const override { return "No space left on device"; }
  };
  platform::TextFile full(std::make_unique<FullDisk>(), "tarnwick_g.csv");
  EXPECT_THROW(tally.WriteEntries(full, 8, Spin{64}), platform::FatalError);
}

// A scan's workers add their blocks' GUIDs to parts of their own, in any order, the committer
// records the blocks' paths in walk order, and the tally gathers the parts on threads: its lines
// are those of the records met one at a time in walk order. GUIDs recur within blocks and across
// them (some blocks far apart); the parts hand their logs over as they fill, and once more at the
// end.
TEST(GuidTallyTest, PartsFilledOnThreadsInAnyOrderGiveTheLinesOfTheWalk) {
  uint64_t state = 7;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  const auto bytesOf = [](uint32_t n) {
    std::array<uint8_t, 16> bytes{};
    for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(b)] = static_cast<uint8_t>(n >> (8 * b));
    bytes[15] = static_cast<uint8_t>(n * 31);
    return bytes;
  };
  std::vector<std::vector<std::array<uint8_t, 16>>> blocks(900);
  for (auto& guids : blocks) {
    for (uint32_t i = 0, n = next() % 40; i < n; ++i) {
      guids.push_back(bytesOf(next() % 3 == 0 ? next() % 200 : next()));
    }
  }
  BlockPaths paths;
  GuidTally walk;
  for (uint32_t b = 0; b < blocks.size(); ++b) {
    const std::string path = "area " + std::to_string(b / 10) + "/lib" + std::to_string(b) + ".bgl";
    paths.Set(b, path);
    for (const auto& guid : blocks[b]) walk.AddGuid(guid, path);
  }

  GuidTally tally(&paths);
  std::vector<std::unique_ptr<GuidTally::Part>> parts;
  for (int p = 0; p < 4; ++p) parts.push_back(std::make_unique<GuidTally::Part>(tally));
  std::vector<std::thread> threads;
  for (size_t p = 0; p < parts.size(); ++p) {
    threads.emplace_back([&, p] {
      // Each part takes every fourth block, the last ones first.
      for (size_t b = blocks.size() - 1 - p; b < blocks.size(); b -= parts.size()) {
        parts[p]->AddBlock(static_cast<uint32_t>(b), blocks[b]);
        if (b < parts.size()) break;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<GuidTally::Part*> gathered;
  for (const auto& part : parts) gathered.push_back(part.get());
  tally.Gather(gathered, 3);

  ASSERT_GT(walk.Size(), 10000u);
  ASSERT_EQ(tally.Size(), walk.Size());
  for (size_t i = 0; i < walk.Size(); ++i) {
    ASSERT_EQ(tally.EntryText(i), walk.EntryText(i)) << i;
  }
  EXPECT_EQ(tally.CountOf(bytesOf(7)), walk.CountOf(bytesOf(7)));
  EXPECT_GT(tally.CountOf(bytesOf(7)), 10u);
}

std::vector<std::string> Entries(const GuidTally& tally) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < tally.Size(); ++i) entries.push_back(tally.EntryText(i));
  return entries;
}

const std::string kA = "{0000000A-0000-0000-0000-00000000000A}";
const std::string kB = "{0000000B-0000-0000-0000-00000000000B}";

// A committer adds a file's GUIDs by their bytes with a path it builds in a buffer of its own:
// the tally keeps each path's text, once per run of records of one file.
TEST(GuidTallyTest, PathsOutliveTheBufferTheyCameIn) {
  const std::array<uint8_t, 16> a = {0x0A};
  const std::array<uint8_t, 16> b = {0x0B};
  GuidTally tally;
  std::string path = "first.bgl";
  tally.AddGuid(a, path);
  tally.AddGuid(b, path);
  path = "second and longer than any short string.bgl";
  tally.AddGuid(a, path);
  path.clear();
  tally.AddGuid(b, path);  // an empty path is a path too
  path = "first.bgl";
  tally.AddGuid(a, path);
  const std::string guidA = "{0000000A-0000-0000-0000-000000000000}";
  const std::string guidB = "{0000000B-0000-0000-0000-000000000000}";
  EXPECT_EQ(Entries(tally),
            (std::vector<std::string>{
                guidA + ",3,first.bgl;second and longer than any short string.bgl;first.bgl",
                guidB + ",2,first.bgl;"}));
}

TEST(GuidTallyTest, EntriesInFirstMetOrderWithOnePathPerRecord) {
  const struct {
    const char* Name;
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
    tally.Clear();
    EXPECT_EQ(tally.Size(), 0u);
  }
}

}  // namespace
}  // namespace tarnwick
