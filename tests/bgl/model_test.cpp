#include "bgl/model.h"

#include <gtest/gtest.h>

#include "bgl/bgl_file.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using fixture::LibraryFile;
using fixture::ModelSpec;
using fixture::NumberedGuid;

TEST(ModelLibrary, SmokeLoadsCompilerStyleFile) {
  fixture::RecordingNotifier notifier;
  int32_t result = 1;
  TNewBGL bgl("lib.bgl",
              LibraryFile({{NumberedGuid(1), 9, "hangar", {"hangar.bmp", "roof.bmp"}, {}},
                           {NumberedGuid(2), 10, "tree", {"bark.dds"}, {}}}),
              result, {TBGLSectionKind::Model}, notifier);
  ASSERT_EQ(result, 0);
  TNewBGLSection* models = bgl.FindSection(TBGLSectionKind::Model);
  ASSERT_NE(models, nullptr);
  ASSERT_EQ(models->Groups.size(), 1u);
  ASSERT_EQ(models->Groups[0]->Items.size(), 2u);
  auto* first = dynamic_cast<TModelBGLItem*>(models->Groups[0]->Items[0].get());
  auto* second = dynamic_cast<TModelBGLItem*>(models->Groups[0]->Items[1].get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->ModelVersion, 9);
  EXPECT_EQ(first->ModelName, "hangar");
  EXPECT_EQ(first->Textures, (std::vector<std::string>{"hangar.bmp", "roof.bmp"}));
  EXPECT_EQ(second->ModelVersion, 10);
  EXPECT_EQ(second->ModelName, "tree");
  EXPECT_EQ(second->Textures, (std::vector<std::string>{"bark.dds"}));
}

}  // namespace
}  // namespace tarnwick
