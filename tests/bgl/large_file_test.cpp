// Files read in pieces: large files, their allowance, and the budget a load draws from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bgl/allowance.h"
#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/load.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/recording_notifier.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_folder.h"

namespace tarnwick {
namespace {

using namespace fixture;
using test_support::kEveryKind;

// Everything a load gives a caller, as text: the result, the header's figures, every table entry,
// section, group and record (its fixed part and children), and each model's names.
void DescribeRecord(const TNewBGLItem& record, std::string& out) {
  out += "  record " + std::to_string(record.ID) + " " + std::to_string(record.Size) + " [";
  for (const uint8_t byte : record.Data) out += std::to_string(byte) + ",";
  out += "]\n";
  if (const auto* model = dynamic_cast<const TModelBGLItem*>(&record)) {
    out += "  model " + std::to_string(model->ModelVersion) + " '" + std::string(model->ModelName) +
           "'";
    for (const std::string_view texture : model->Textures) out += " t:" + std::string(texture);
    for (const std::string_view lod : model->LodFiles) out += " l:" + std::string(lod);
    out += "\n";
  }
  for (const auto& child : record.Children) DescribeRecord(*child, out);
}

std::string Describe(int32_t result, const TNewBGL& bgl) {
  std::string out = "result " + std::to_string(result) + ", size " + std::to_string(bgl.FileSize) +
                    ", position " + std::to_string(bgl.Position) + ", kinds " +
                    std::to_string(bgl.LoadedKinds.Bits) + ", marker " +
                    std::to_string(bgl.Marker) + ", sections " + std::to_string(bgl.SectionCount) +
                    "\n";
  for (const TBGLTableEntry& entry : bgl.TableEntries) {
    out += "entry " + std::to_string(entry.TypeCode) + " " + std::to_string(entry.GroupCount) +
           (entry.Kept ? " kept\n" : "\n");
  }
  for (const auto& section : bgl.Sections) {
    out += "section " + std::to_string(static_cast<int>(section->Kind)) + "\n";
    for (const auto& group : section->Groups) {
      out += " group " + std::to_string(group->RecordCount) + " " +
             std::to_string(group->DataOffset) + " " + std::to_string(group->DataSize) + "\n";
      for (const auto& record : group->Items) DescribeRecord(*record, out);
    }
  }
  for (const auto& name : bgl.NameStrings) out += "name " + *name + "\n";
  return out;
}

// A glTF library whose models' geometry spreads them over many pages, so that the pages of the
// first models are replaced long before the load ends, and an FSX model among them.
std::vector<uint8_t> PagedLibrary() {
  std::vector<std::pair<Guid, Pieces>> models;
  for (uint32_t i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    models.emplace_back(NumberedGuid(i),
                        SimpleGltfModel(NumberedGuid(i), "model " + n,
                                        {{"a" + n + ".dds", "b.dds"}, {"B.DDS", "c" + n + ".dds"}},
                                        (i + 1) * 9000));
  }
  models.emplace_back(NumberedGuid(99), MdlxModel("fsx", {"bark.dds", "leaf.dds"}, 70000));
  return PiecesLibrary(models).Flat();
}

class LargeFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_.Path(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  // The file at path as a load with those options gives it.
  std::string LoadPath(const std::string& path, TBGLSectionKinds kinds, LoadOptions options,
                       TNewBGL** kept = nullptr) {
    RecordingNotifier notifier;
    options.Notifier = &notifier;
    int32_t result = 1;
    loads_.push_back(std::make_unique<TNewBGL>(path, result, kinds, options));
    if (kept) *kept = loads_.back().get();
    return Describe(result, *loads_.back());
  }

  static LoadOptions Paged() {
    LoadOptions options;
    options.WholeFileLimit = 0;
    return options;
  }

  std::vector<std::unique_ptr<TNewBGL>> loads_;
  test_support::TempFolder scratch_{"tarnwick-large-"};
};

// A file read in pages gives what the same bytes give in memory, whole or cut anywhere, and holds
// nothing of the pages: a model's names are its own.
TEST_F(LargeFile, ReadInPagesAsInMemory) {
  const std::vector<uint8_t> library = PagedLibrary();
  ASSERT_GT(library.size(), 64 * static_cast<size_t>(FilePages::kPageSize));
  struct Row {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Row> rows = {{"library", library}, {"multi kind", MultiKindFile()}};
  for (size_t length = 0; length < library.size(); length += library.size() / 97 + 1) {
    rows.push_back({"prefix " + std::to_string(length),
                    {library.begin(), library.begin() + static_cast<ptrdiff_t>(length)}});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Write("file.bgl", row.bytes);
    for (const TBGLSectionKinds kinds : {kEveryKind, TBGLSectionKinds{TBGLSectionKind::Model}}) {
      RecordingNotifier notifier;
      int32_t result = 1;
      const TNewBGL memory("file.bgl", row.bytes, result, kinds, notifier);
      const std::string expected = Describe(result, memory);
      TNewBGL* paged = nullptr;
      EXPECT_EQ(LoadPath(path, kinds, Paged(), &paged), expected);
      EXPECT_EQ(LoadPath(path, kinds, LoadOptions{}), expected);
      if (row.bytes.size() > static_cast<size_t>(FilePages::kPageSize)) {
        EXPECT_GT(paged->FileReads, 1);
      }
    }
  }
  // The library's names, read through pages that later reads replaced.
  TNewBGL* paged = nullptr;
  const std::string text =
      LoadPath(Write("library.bgl", library), {TBGLSectionKind::Model}, Paged(), &paged);
  EXPECT_NE(
      text.find(
          "model 2020 'model 0' t:a0.dds t:b.dds t:c0.dds l:model 0_LOD0.gltf l:model 0_LOD1.gltf"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("model 10 'fsx' t:bark.dds t:leaf.dds"), std::string::npos);
  // Not the geometry: a page or two for each LOD and model.
  EXPECT_LT(paged->FileBytesRead, static_cast<int64_t>(library.size()) / 2);
}

// A library of 64 MiB and more is loaded by the scan's reading with its buffer of a few pages,
// reading little of it.
TEST_F(LargeFile, LibraryOfSixtyFourMiB) {
  std::vector<std::pair<Guid, Pieces>> models;
  for (uint32_t i = 0; i < 16; ++i) {
    models.emplace_back(
        NumberedGuid(i),
        SimpleGltfModel(NumberedGuid(i), "big " + std::to_string(i),
                        {{"x.dds"}, {"y" + std::to_string(i) + ".dds"}}, uint64_t{2} << 20));
  }
  const Pieces library = PiecesLibrary(models);
  ASSERT_GE(library.Size(), uint64_t{64} << 20);
  const std::string path = scratch_.Path("big.bgl");
  ASSERT_TRUE(library.WriteTo(path));
  ImageBuffer buffer;
  int32_t result = 1;
  const TNewBGL bgl(path, result, {TBGLSectionKind::Model}, buffer);
  ASSERT_EQ(result, kBglOk);
  const auto& items = bgl.FindSection(TBGLSectionKind::Model)->Groups.at(0)->Items;
  ASSERT_EQ(items.size(), 16u);
  for (uint32_t i = 0; i < 16; ++i) {
    const auto& model = dynamic_cast<const TModelBGLItem&>(*items[i]);
    EXPECT_EQ(model.ModelName, "big " + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(model.Textures.begin(), model.Textures.end()),
              (std::vector<std::string>{"x.dds", "y" + std::to_string(i) + ".dds"}));
  }
  EXPECT_LT(bgl.FileBytesRead, int64_t{2} << 20);
  EXPECT_LT(bgl.FileReads, 200);
}

// Past 2 GiB, a group's data offset is read as the unsigned value it is: the models of a group
// whose data lies there are found (a sparse file).
TEST_F(LargeFile, ModelsPastTwoGiB) {
  constexpr uint32_t kDataAt = 0x80000010;
  const std::vector<uint8_t> mdl = SimpleModel(10, "far", {"far.dds"});
  ByteWriter head;
  WriteHeader(head, {});
  head.PadTo(kCompilerTableOffset);
  WriteSectionEntry(head, {kTypeModel, 1, 1, kCompilerTableOffset + 20, 16});
  WriteGroupHeader(head, {0, 1, kDataAt, static_cast<int32_t>(32 + mdl.size())});
  ByteWriter data;
  WriteModelEntry(data, NumberedGuid(3), 32, static_cast<uint32_t>(mdl.size()));
  data.Zeros(8).Bytes(mdl);
  const std::string path = scratch_.Path("far.bgl");
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.Bytes().data()),
               static_cast<std::streamsize>(head.Size()));
    file.seekp(kDataAt);
    file.write(reinterpret_cast<const char*>(data.Bytes().data()),
               static_cast<std::streamsize>(data.Size()));
    if (!file) GTEST_SKIP() << "no sparse file of 2 GiB here";
  }
  TNewBGL* bgl = nullptr;
  const std::string text = LoadPath(path, {TBGLSectionKind::Model}, LoadOptions{}, &bgl);
  EXPECT_NE(text.find("model 10 'far' t:far.dds"), std::string::npos) << text;
  EXPECT_LT(bgl->FileBytesRead, 4 * FilePages::kPageSize);
  std::filesystem::remove(path);
}

// A file's allowance counts its first 720,896 bytes, whatever its length.
TEST(Allowance, OfALargeFileIsBounded) {
  constexpr int64_t kCounted = 32 * int64_t{720896};
  EXPECT_EQ(allowance::OfFile(1000, 5), 32000 + 5);
  EXPECT_EQ(allowance::OfFile(720896, 0), kCounted);
  EXPECT_EQ(allowance::OfFile((int64_t{1} << 32) - 1, allowance::kFloor),
            kCounted + allowance::kFloor);
  EXPECT_EQ(BglImage(std::vector<uint8_t>(3 << 20)).Allowance(), kCounted + allowance::kFloor);
}

// A large file can hold millions of section entries; past those a file of the allowance's
// counted bytes could hold, each is paid for, and once the allowance is spent the table counts as
// cut short.
TEST(Allowance, BoundsTheSectionTableOfALargeFile) {
  constexpr int32_t kEntries = 250000;
  ByteWriter out;
  WriteHeader(out, {.SectionCount = kEntries});
  out.PadTo(kCompilerTableOffset);
  for (int32_t i = 0; i < kEntries; ++i) WriteSectionEntry(out, {kTypeMarkers, 1, 0, 0, 0});
  test_support::Loaded loaded = test_support::LoadBytes(out.Take(), {}, 0);
  EXPECT_EQ(loaded.result, kBglShortSectionTable);
  // The allowance of 32 x 720,896 units pays for 180,224 entries beyond the 36,045 free ones.
  EXPECT_EQ(loaded.bgl->Sections.size(), 36045u + 180224u);
}

// ---- The shared budget ----------------------------------------------------------------------

class CountingBudget : public LoadBudget {
 public:
  void Draw(int64_t units) override { draws.push_back(units); }
  int64_t Total() const {
    int64_t total = 0;
    for (const int64_t units : draws) total += units;
    return total;
  }
  std::vector<int64_t> draws;
};

TEST_F(LargeFile, BudgetIsDrawnBeforeItIsSpentAndChangesNothing) {
  std::vector<std::string> textures(400, std::string(60, 't'));
  BglLayout layout;
  layout.Sections.push_back(
      Section(kTypeModel, {SharedModelGroup(SimpleModel(10, "shared", textures), 8000)}));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t floor;
  } rows[] = {
      {"a library", PagedLibrary(), allowance::kFloor},
      {"every kind", MultiKindFile(), allowance::kFloor},
      {"past the allowance", BuildBgl(layout), test_support::kSmallFloor},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = Write("file.bgl", row.bytes);
    for (LoadOptions options : {LoadOptions{}, Paged()}) {
      options.AllowanceFloor = row.floor;
      const std::string alone = LoadPath(path, kEveryKind, options);
      CountingBudget budget;
      options.Budget = &budget;
      TNewBGL* drawn = nullptr;
      EXPECT_EQ(LoadPath(path, kEveryKind, options, &drawn), alone);
      ASSERT_FALSE(budget.draws.empty());
      for (const int64_t units : budget.draws) EXPECT_GE(units, kBudgetGrant);
      EXPECT_EQ(drawn->BudgetDrawn, budget.Total());
      EXPECT_GE(drawn->BudgetDrawn, drawn->AllowanceSpent);
      EXPECT_LT(drawn->BudgetDrawn, drawn->AllowanceSpent + kBudgetGrant);
      EXPECT_LE(drawn->AllowanceSpent,
                allowance::OfFile(static_cast<int64_t>(row.bytes.size()), row.floor));
    }
  }
}

}  // namespace
}  // namespace tarnwick
