#include "bgl/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/load.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick {
namespace {

using namespace fixture;
using Names = std::vector<std::string_view>;

struct Walked {
  BglImage file;
  int32_t result = 0;
  std::unique_ptr<TModelBGLItem> model;
};

// One model entry at offset 0 whose data lies right behind it (group data offset 0, entry
// offset 24), then the model data, then after. The walk must leave the position behind the
// entry.
Walked Walk(const std::vector<uint8_t>& mdl, const std::vector<uint8_t>& after = {},
            const BglReading& reading = {}) {
  ByteWriter out;
  WriteModelEntry(out, NumberedGuid(7), 24, static_cast<uint32_t>(mdl.size()));
  out.Bytes(mdl).Bytes(after);
  Walked walked;
  walked.file = BglImage(out.Take());
  walked.file.UseReading(reading);
  walked.model = TNewBGLItem::Make<TModelBGLItem>(walked.file, 0xFF00, 24, walked.result);
  EXPECT_EQ(walked.result, 0);
  EXPECT_EQ(walked.file.Position(), 24);
  return walked;
}

TEST(ModelRecord, EntryFieldsAndBaseValues) {
  Walked walked = Walk(SimpleModel(10, "tree", {"bark.dds"}));
  const TModelBGLItem& model = *walked.model;
  EXPECT_EQ(model.ID, 0xFF00);
  EXPECT_EQ(model.Size, 24);
  EXPECT_EQ(model.DataSize, 24);
  EXPECT_TRUE(model.AllowsSubs);
  EXPECT_EQ(model.ChildCount, 0);
  EXPECT_TRUE(model.Children.empty());
  const Guid guid = NumberedGuid(7);
  EXPECT_TRUE(std::equal(guid.begin(), guid.end(), model.Data.begin()));
  EXPECT_EQ(LoadU32(model.Data, 16), 24u);
  EXPECT_EQ(LoadU32(model.Data, 20), SimpleModel(10, "tree", {"bark.dds"}).size());
}

TEST(ChunkWalk, VersionFromTheForm) {
  struct Row {
    std::vector<uint8_t> mdl;
    int32_t version;
  };
  const std::vector<Row> rows = {
      {SimpleModel(9, "a", {"t.bmp"}), 9},
      {SimpleModel(10, "a", {"t.dds"}), 10},
      {MdlWriter().BeginRiff("MDL8").ModelName("x").EndRiff().Take(), -1},
      {MdlWriter().BeginRiff("mdlx").ModelName("x").EndRiff().Take(), -1},
      {MdlWriter().Text("RIFX").Take(), 0},
      {{}, 0},  // the entry points at the end of the file
  };
  for (const Row& row : rows) {
    Walked walked = Walk(row.mdl);
    EXPECT_EQ(walked.model->ModelVersion, row.version);
    if (row.version != 9 && row.version != 10) {
      EXPECT_EQ(walked.model->ModelName, "");
      EXPECT_TRUE(walked.model->Textures.empty());
    }
  }
}

TEST(ChunkWalk, Prepar3dFormIsReadWithTheRulesOfMdlx) {
  // Its name, and 64-byte names in TEXT whichever container holds it; the FS9 layout never.
  MdlWriter exte;
  exte.BeginRiff("PV20").ModelName("mast").BeginChunk("EXTE").FsxText({"steel.dds", ""});
  exte.EndChunk().BeginChunk("MDLD").FsxText({"paint.dds"}).EndChunk().EndRiff();
  const std::vector<uint8_t> models[] = {SimpleModel(20, "mast", {"steel.dds", "", "paint.dds"}),
                                         exte.Take()};
  for (const std::vector<uint8_t>& mdl : models) {
    Walked walked = Walk(mdl);
    EXPECT_EQ(walked.model->ModelVersion, kModelVersionP3d);
    EXPECT_EQ(walked.model->ModelName, "mast");
    EXPECT_EQ(test_support::Plain(walked.model->Textures), (Names{"steel.dds", "", "paint.dds"}));

    // The earlier reading knows no such form.
    Walked earlier = Walk(mdl, {}, kEarlierReading);
    EXPECT_EQ(earlier.model->ModelVersion, kModelVersionOther);
    EXPECT_EQ(earlier.model->ModelName, "");
    EXPECT_TRUE(earlier.model->Textures.empty());
  }
  // Only the exact form: a form in other letter case, or another version, is not one.
  for (const char* form : {"pv20", "PV21", "PV10"}) {
    MdlWriter other;
    other.BeginRiff(form).ModelName("x").BeginChunk("MDLD").FsxText({"a.dds"}).EndChunk();
    EXPECT_EQ(Walk(other.EndRiff().Take()).model->ModelVersion, kModelVersionOther) << form;
  }
}

TEST(ChunkWalk, ModelNameIsTheDataWithoutItsLastByte) {
  // A copy: the name views its record, which goes with the walk.
  auto named = [](uint32_t size, const std::vector<uint8_t>& data) {
    return std::string(
        Walk(MdlWriter().BeginRiff("MDLX").Chunk("MDLN", size, data).EndRiff().Take())
            .model->ModelName);
  };
  EXPECT_EQ(named(5, {'t', 'r', 'e', 'e', 0}), "tree");
  EXPECT_EQ(named(1, {0}), "");
  EXPECT_EQ(named(0, {}), "");
  EXPECT_EQ(named(4, {'a', 0, 'b', 'c'}), std::string("a\0b", 3));  // no other cut
  // An empty name is taken and the walk goes on to the textures after it.
  const Walked empty = Walk(MdlWriter()
                                .BeginRiff("MDLX")
                                .Chunk("MDLN", 0, {})
                                .BeginChunk("MDLD")
                                .FsxText({"bark.dds"})
                                .EndChunk()
                                .EndRiff()
                                .Take());
  EXPECT_EQ(test_support::Plain(empty.model->Textures), Names{"bark.dds"});
}

TEST(ChunkWalk, Fs9TextReadsItsCountAndOccupiesEighteenPlusEightyPerEntry) {
  // The size fields of the TEXT chunks are wrong on purpose: the FS9 layout does not use them.
  MdlWriter mdl;
  mdl.BeginRiff("MDL9").BeginChunk("EXTE");
  mdl.Fs9Text({}, 9999).Fs9Text({"a.bmp", "b.bmp"}, 0).Chunk("BGL_", {1, 2});
  mdl.EndChunk().ModelName("after").EndRiff();
  Walked walked = Walk(mdl.Take());
  EXPECT_EQ(test_support::Plain(walked.model->Textures), (Names{"a.bmp", "b.bmp"}));
  EXPECT_EQ(walked.model->ModelName, "after");
}

TEST(ChunkWalk, FsxTextReadsSizeDivSixtyFourNames) {
  MdlWriter mdl;
  mdl.BeginRiff("MDLX").BeginChunk("MDLD").FsxText({"one.dds", "two.dds"});
  // S = 130: two names; the 2 further bytes are not read, so the next header follows directly.
  mdl.Chunk("TEXT", 130, Concat({TextureNameField("three.dds"), TextureNameField("four.dds")}));
  mdl.FsxText({"five.dds"}).EndChunk();
  mdl.ModelName("m").EndRiff();
  Walked walked = Walk(mdl.Take());
  EXPECT_EQ(test_support::Plain(walked.model->Textures),
            (Names{"one.dds", "two.dds", "three.dds", "four.dds", "five.dds"}));
  EXPECT_EQ(walked.model->ModelName, "m");
}

// An FSX TEXT of S = 130 that holds two names adds 8 + 130 to its container's count, though the
// walk read only 128 of its bytes: 138 stands against the container's size L, and 4 + 8 + 138 =
// 150 against the RIFF size R. Right behind the names comes a TEXT, which the container reads
// while 138 < L, or an MDLN, which the top level reads while 150 < R. A count of 8 + 128 would
// reach the chunks of the "not reached" rows.
TEST(ChunkWalk, FsxTextCountsItsWholeSizeTowardsTheLimits) {
  const std::vector<uint8_t> text = MdlWriter().FsxText({"beyond.dds"}).Take();
  const std::vector<uint8_t> name = MdlWriter().ModelName("beyond").Take();
  const struct {
    const char* what;
    uint32_t containerSize;  // L
    uint32_t riffSize;       // R
    const std::vector<uint8_t>& follower;
    Names textures;
    std::string modelName;
  } rows[] = {
      {"138 >= L = 137: not reached", 137, 150, text, {"a.dds", "b.dds"}, ""},
      {"138 < L = 139: reached", 139, 222, text, {"a.dds", "b.dds", "beyond.dds"}, ""},
      {"150 >= R = 149: not reached", 136, 149, name, {"a.dds", "b.dds"}, ""},
      {"150 < R = 151: reached", 136, 151, name, {"a.dds", "b.dds"}, "beyond"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    MdlWriter mdl;
    mdl.RiffHeader("MDLX", row.riffSize).ChunkHeader("MDLD", row.containerSize);
    mdl.Chunk("TEXT", 130, Concat({TextureNameField("a.dds"), TextureNameField("b.dds")}));
    mdl.Raw(row.follower);
    Walked walked = Walk(mdl.Take());
    EXPECT_EQ(test_support::Plain(walked.model->Textures), row.textures);
    EXPECT_EQ(walked.model->ModelName, row.modelName);
  }
}

TEST(ChunkWalk, TextureNameFields) {
  const std::string full(64, 'x');
  std::vector<uint8_t> cut = TextureNameField("abc");
  cut[5] = 'z';  // bytes after the first zero do not count
  MdlWriter mdl;
  mdl.BeginRiff("MDLX").BeginChunk("MDLD").FsxText({full, "", "same.dds", "same.dds"});
  mdl.Chunk("TEXT", cut).EndChunk().EndRiff();
  Walked walked = Walk(mdl.Take());
  EXPECT_EQ(test_support::Plain(walked.model->Textures),
            (Names{full, "", "same.dds", "same.dds", "abc"}));
}

TEST(ChunkWalk, NamedTagsCountOnlyAtTheirLevel) {
  MdlWriter mdl;
  mdl.BeginRiff("MDLX");
  mdl.FsxText({"top.dds"});  // TEXT at the top level: skipped
  mdl.BeginChunk("EXTE").ModelName("inner").FsxText({"a.dds"});
  mdl.BeginChunk("MDLD").FsxText({"nested.dds"}).EndChunk();  // not entered
  mdl.EndChunk();
  mdl.BeginChunk("MDLD").FsxText({"b.dds"}).EndChunk();
  mdl.Chunk("LODT", Pattern(33)).ModelName("first").ModelName("last").EndRiff();
  Walked walked = Walk(mdl.Take());
  EXPECT_EQ(test_support::Plain(walked.model->Textures), (Names{"a.dds", "b.dds"}));
  EXPECT_EQ(walked.model->ModelName, "last");
}

TEST(ChunkWalk, TextLayoutFollowsTheVersionNotTheContainer) {
  MdlWriter fs9;
  fs9.BeginRiff("MDL9").BeginChunk("MDLD").Fs9Text({"nine.bmp"}).EndChunk().EndRiff();
  EXPECT_EQ(test_support::Plain(Walk(fs9.Take()).model->Textures), (Names{"nine.bmp"}));
  MdlWriter fsx;
  fsx.BeginRiff("MDLX").BeginChunk("EXTE").FsxText({"ten.dds"}).EndChunk().EndRiff();
  EXPECT_EQ(test_support::Plain(Walk(fsx.Take()).model->Textures), (Names{"ten.dds"}));
}

TEST(ChunkWalk, StopsAtTheEndOfTheRiff) {
  // Whatever follows the RIFF in the file is not read, even a chunk the walk would take.
  std::vector<uint8_t> after = MdlWriter().ModelName("outside").FsxText({"x.dds"}).Take();
  Walked walked = Walk(SimpleModel(10, "inside", {"in.dds"}), after);
  EXPECT_EQ(walked.model->ModelName, "inside");
  EXPECT_EQ(test_support::Plain(walked.model->Textures), (Names{"in.dds"}));
}

TEST(ChunkWalk, ModelDataLiesAtGroupOffsetPlusEntryOffset) {
  // Entry at 40, its group data at 40, the model at 40 + 30.
  ByteWriter out;
  out.Zeros(40);
  WriteModelEntry(out, NumberedGuid(1), 30, 0);
  out.PadTo(70).Bytes(SimpleModel(9, "here", {}));
  BglImage file(out.Take());
  file.Seek(40, SeekFrom::Begin);
  int32_t result = 40;
  auto model = TNewBGLItem::Make<TModelBGLItem>(file, 0xFF00, 24, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(model->ModelName, "here");
  EXPECT_EQ(file.Position(), 64);

  // A base and offset that sum to a place before the start of the file hold no model.
  file.Seek(40, SeekFrom::Begin);
  result = -100;
  model = TNewBGLItem::Make<TModelBGLItem>(file, 0xFF00, 24, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(model->ModelVersion, 0);
  EXPECT_EQ(file.Position(), 64);
}

TEST(ModelGroup, EveryEntryReadsRightWhateverTheWalkMet) {
  std::vector<ModelLayout> models = {
      {NumberedGuid(1), 9, "fs9", {"a.bmp", "b.bmp"}, {}},
      {NumberedGuid(2), 10, "", {}, MdlWriter().Text("junk").Take()},
      {NumberedGuid(3),
       10,
       "",
       {},
       MdlWriter().BeginRiff("MDLX").ChunkHeader("LODS", 0xFFFFFFF0).Take()},
      {NumberedGuid(4), 10, "fsx", {"c.dds"}, {}},
  };
  RecordingNotifier notifier;
  int32_t result = 1;
  TNewBGL bgl("lib.bgl", LibraryFile(models), result, {TBGLSectionKind::Model}, notifier);
  ASSERT_EQ(result, 0);
  const auto& items = bgl.FindSection(TBGLSectionKind::Model)->Groups.at(0)->Items;
  ASSERT_EQ(items.size(), 4u);
  const std::vector<int32_t> versions = {9, 0, 10, 10};
  const std::vector<std::string> names = {"fs9", "", "", "fsx"};
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& model = dynamic_cast<const TModelBGLItem&>(*items[i]);
    ASSERT_GE(model.Data.size(), models[i].Id.size());
    EXPECT_TRUE(std::equal(models[i].Id.begin(), models[i].Id.end(), model.Data.begin())) << i;
    EXPECT_EQ(model.ModelVersion, versions[i]) << i;
    EXPECT_EQ(model.ModelName, names[i]) << i;
  }
  EXPECT_EQ(test_support::Plain(dynamic_cast<const TModelBGLItem&>(*items[3]).Textures),
            (Names{"c.dds"}));
  EXPECT_EQ(notifier.Notices.size(), 0u);
}

}  // namespace
}  // namespace tarnwick
