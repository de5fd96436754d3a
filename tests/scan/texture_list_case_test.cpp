// The texture list where letter case parts names: a locale whose collation orders I and i as two
// letters keeps both spellings, even though the list spares most names met again in other case
// their sort key.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/texture_list.h"
#include "tests/support/env_guard.h"

namespace tarnwick {
namespace {

std::vector<std::string> Entries(const TextureList& list) {
  std::vector<std::string> entries;
  list.ForEach([&entries](const std::string& name) { entries.push_back(name); });
  return entries;
}

TEST(TextureListCaseTest, OnlyTheComparisonDecidesSameness) {
  const struct {
    const char* Locale;
    std::vector<std::string> Expected;
  } cases[] = {
      {"C", {"file.dds", "road.dds"}},
      {"tr_TR.UTF-8", {"FILE.dds", "file.dds", "road.dds"}},  // I and dotless i differ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    const test_support::EnvGuard all("LC_ALL", c.Locale);
    TextureList list;
    for (const char* name : {"file.dds", "FILE.dds", "File.dds", "road.dds", "ROAD.DDS"}) {
      list.Add(name);
    }
    EXPECT_EQ(Entries(list), c.Expected);
  }
}

}  // namespace
}  // namespace tarnwick

#endif
