// The texture list and letter case: names that differ only in case are one entry, in the spelling
// met first, whatever the locale of the environment (a Turkish one parts I and i elsewhere).

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "scan/texture_list.h"
#include "tests/support/env_guard.h"

namespace tarnwick {
namespace {

std::vector<std::string> Entries(const TextureList& list) {
  std::vector<std::string> entries;
  list.ForEach([&entries](std::string_view name) { entries.emplace_back(name); });
  return entries;
}

TEST(TextureListCaseTest, NamesDifferingOnlyInCaseAreOneEntryInEveryLocale) {
  for (const char* locale : {"C", "tr_TR.UTF-8"}) {
    SCOPED_TRACE(locale);
    const test_support::EnvGuard all("LC_ALL", locale);
    TextureList list;
    for (const char* name : {"file.dds", "FILE.dds", "File.dds", "road.dds", "ROAD.DDS"}) {
      list.Add(name);
    }
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"file.dds", "road.dds"}));
  }
}

// Names added with the keys a worker makes give the list that the names alone give: the same
// entries, each in the spelling met first, in the same order.
TEST(TextureListCaseTest, NamesWithTheirKeysMakeTheSameList) {
  const std::vector<std::string> names = {
      "file.dds", "FILE.dds", "road.dds", "Straße.dds", "STRASSE.dds", "a-b.dds", "ab.dds",
      "A-B.DDS",  "road.dds", "",         "x_1.bmp",    "X.1.bmp",     "File.dds"};
  TextureList byName;
  TextureList byKey;
  const platform::TextComparer comparer;
  for (const std::string& name : names) {
    byName.Add(name);
    byKey.AddWithKey(name, comparer.SortKey(name));
  }
  EXPECT_EQ(Entries(byKey), Entries(byName));
}

}  // namespace
}  // namespace tarnwick

#endif
