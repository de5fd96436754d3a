// Inputs found by fuzzing the reader (fuzz/), each rebuilt with the fixture builder from the
// minimised input, with the cause it showed.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "bgl/bgl_file.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using fixture::BglSpec;
using fixture::Record6;
using fixture::RecordGroup;
using fixture::Section;

struct Loaded {
  std::unique_ptr<TNewBGL> bgl;
  int32_t result = 1;
};

Loaded LoadAll(std::vector<uint8_t> bytes) {
  Loaded loaded;
  fixture::RecordingNotifier notifier;
  loaded.bgl = std::make_unique<TNewBGL>("regression.bgl", std::move(bytes), loaded.result,
                                         TBGLSectionKinds{TBGLSectionKind::AnySection}, notifier);
  return loaded;
}

// bgl_render: a Markers record whose header declares the size -2^31. The fixed part, Size - 6,
// was worked out in 32 bits and overflowed (undefined; in practice a 2 GiB buffer requested). In
// 64 bits the rest is negative: the record is made without a fixed part, and as it makes no
// progress through its group the group fails.
TEST(ReaderRegression, RecordSizeAtTheInt32MinimumHasNoFixedPart) {
  BglSpec spec;
  spec.Sections.push_back(Section(
      fixture::kTypeMarkers,
      {RecordGroup({Record6(0x18, std::numeric_limits<int32_t>::min(), fixture::Pattern(10))})}));
  const Loaded loaded = LoadAll(fixture::BuildBgl(spec));
  EXPECT_EQ(loaded.result, kBglBadGroup);
  const auto& items = loaded.bgl->Sections.at(0)->Groups.at(0)->Items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->DataSize, 0);
  EXPECT_TRUE(items[0]->Data.empty());
}

}  // namespace
}  // namespace tarnwick
