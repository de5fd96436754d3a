/*
 * Tests the reading of glTF models, first piece by piece and then inside a library file.
 * ReadModelInfo takes the name and LOD files from XML, ReadGlbHead works out how many bytes of
 * JSON a binary glTF holds, and ReadImageUris hands image uris to a callback. The GltfModels cases
 * wrap such pieces in a library, load it and look at the resulting TModelBGLItem. One rule joins
 * both halves: a fault ends the reading of its own piece, what was read before it is kept, and the
 * other models are unaffected.
 */
#include "bgl/gltf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/model.h"
#include "tests/support/gltf_builder.h"
#include "tests/support/load.h"
#include "tests/support/mdl_builder.h"

namespace tarnwick {
namespace {

using namespace fixture;
using Names = std::vector<std::string>;

// A view, not a copy: the text must outlive the span. The size comes from the view, so zero bytes
// inside the text are passed on.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// ---- The model's XML --------------------------------------------------------------------------

TEST(GltfModelInfo, NameAndLodFilesOrWhatWasReadBeforeAFault) {
  const std::string plain = ModelInfoXml("{0a}", "lszf-hangar4", {"h_LOD0.gltf", "h_LOD1.gltf"});
  // Whole says that no fault was met, not that a ModelInfo was found: text without markup and
  // empty text both count as whole. A tag with a fault gives nothing, so the name with the unknown
  // reference stays empty instead of ending at "a ". In the row with references, &#67; and &#x44;
  // are C and D in decimal and hexadecimal. The row with a zero byte states its length, because a
  // string built from the bare literal would end at that zero.
  const struct {
    const char* what;
    std::string xml;
    std::string name;
    Names lods;
    bool whole;
  } rows[] = {
      {"as the tools write it", plain, "lszf-hangar4", {"h_LOD0.gltf", "h_LOD1.gltf"}, true},
      {"attribute names in other letter case",
       ModelInfoXml("{0a}", "Tower", {"t.gltf"}, true),
       "Tower",
       {"t.gltf"},
       true},
      {"declaration, comment, single quotes, references",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- made <by> hand --><ModelInfo "
       "name='a &amp; b &lt;&#67;&#x44;&gt; &quot;q&apos;'><LODS><LOD ModelFile = 'x.gltf' "
       "/></LODS></ModelInfo>",
       "a & b <CD> \"q'",
       {"x.gltf"},
       true},
      {"UTF-8 in Windows-1252, a character it lacks as ?",
       "<ModelInfo name=\"Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80\"/>",
       "Caf\xE9 \x80 ?",
       {},
       true},
      {"ends at its first zero byte",
       std::string("<ModelInfo name=\"n\"/>\0<LOD ModelFile=\"x\"/>", 41),
       "n",
       {},
       true},
      {"no name",
       "<ModelInfo guid=\"{0a}\"><LODS><LOD ModelFile=\"a.gltf\"/></LODS></ModelInfo>",
       "",
       {"a.gltf"},
       true},
      {"not XML at all", "hangar", "", {}, true},
      {"empty", "", "", {}, true},
      {"cut in the ModelInfo tag", plain.substr(0, 40), "", {}, false},
      {"cut in the second LOD",
       plain.substr(0, plain.find("h_LOD1")),
       "lszf-hangar4",
       {"h_LOD0.gltf"},
       false},
      {"an element left open",
       plain.substr(0, plain.find("</LODS>")),
       "lszf-hangar4",
       {"h_LOD0.gltf", "h_LOD1.gltf"},
       false},
      {"end tag that closes another element",
       "<ModelInfo name=\"m\"><LODS></ModelInfo><LOD ModelFile=\"z\"/>",
       "m",
       {},
       false},
      {"unknown reference",
       "<ModelInfo name=\"a &nbsp; b\"><LOD ModelFile=\"y\"/></ModelInfo>",
       "",
       {},
       false},
      {"attribute without a value",
       "<ModelInfo name><LOD ModelFile=\"y\"/></ModelInfo>",
       "",
       {},
       false},
      {"unclosed comment", "<ModelInfo name=\"c\"/><!-- <LOD ModelFile=\"y\"/>", "c", {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const gltf::ModelInfo info = gltf::ReadModelInfo(BytesOf(row.xml));
    EXPECT_EQ(info.Name, row.name);
    EXPECT_EQ(info.LodFiles, row.lods);
    EXPECT_EQ(info.Whole, row.whole);
  }
}

TEST(GltfModelInfo, NoBytesAtAll) {
  const gltf::ModelInfo info = gltf::ReadModelInfo({});
  EXPECT_EQ(info.Name, "");
  EXPECT_TRUE(info.Whole);
  // Empty input differs between the two readers: no XML is whole, but no JSON is a fault, since a
  // JSON text needs a value.
  EXPECT_FALSE(gltf::ReadImageUris({}, [](std::string_view) { return true; }));
}

TEST(GltfModelInfo, DeepNestingIsAFault) {
  std::string xml = "<ModelInfo name=\"deep\">";
  // The elements are left open, so Whole would be false in any case. It is the empty LodFiles that
  // shows the bound at work: a reader without one would get to the LOD behind the nesting and list
  // it.
  for (int i = 0; i < 100000; ++i) xml += "<a>";
  xml += "<LOD ModelFile=\"never.gltf\"/>";
  const gltf::ModelInfo info = gltf::ReadModelInfo(BytesOf(xml));
  EXPECT_EQ(info.Name, "deep");
  EXPECT_TRUE(info.LodFiles.empty());
  EXPECT_FALSE(info.Whole);
}

// ---- A LOD's binary glTF and its JSON -------------------------------------------------------

TEST(GltfGlbHead, WhereTheJsonLies) {
  // The JSON has 7 characters, which the writer pads to 8, the number that the first row expects.
  const std::vector<uint8_t> glb = Glb({.Json = "{\"a\":1}", .BinBytes = 40}).Flat();
  const auto size = static_cast<int64_t>(glb.size());
  // Keeps the 12-byte file header and the 8-byte head of the first chunk, 20 bytes in all. The
  // minimum stops resize from filling a shorter input up with zeros.
  const auto head = [&](std::vector<uint8_t> bytes) {
    bytes.resize(std::min<size_t>(bytes.size(), 20));
    return bytes;
  };
  // Offsets in the head are those of binary glTF: 0 magic, 4 version, 8 total length, 12 length of
  // the first chunk, 16 its type.
  const auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = glb;
    PatchU32(bytes, at, value);
    return head(bytes);
  };
  // The JSON length is the smallest of three: what its chunk states, what the sub-chunk leaves
  // after 20 bytes, and what the file's own length leaves after 20. A stated length of 24 thus
  // gives 24 - 20 = 4. A stated length of 3 gives 0, not a negative number, and the head remains
  // valid. A wrong magic, version or first chunk type, or fewer than 20 bytes, makes it invalid.
  const struct {
    const char* what;
    std::vector<uint8_t> head;
    int64_t glbSize;
    bool valid;
    int64_t json;
  } rows[] = {
      {"as written: the JSON padded to 8", head(glb), size, true, 8},
      {"version 1", patched(4, 1), size, false, 0},
      {"not glTF", patched(0, 0x46546C68), size, false, 0},
      {"first chunk BIN", patched(16, 0x004E4942), size, false, 0},
      {"head cut short", std::vector<uint8_t>(glb.begin(), glb.begin() + 19), size, false, 0},
      {"sub-chunk shorter than a head", head(glb), 19, false, 0},
      {"JSON longer than the sub-chunk", patched(12, 1000), size, true, size - 20},
      {"JSON longer than the file says", patched(8, 24), size, true, 4},
      {"length shorter than a head", patched(8, 3), size, true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const gltf::GlbJson json = gltf::ReadGlbHead(row.head, row.glbSize);
    EXPECT_EQ(json.Valid, row.valid);
    EXPECT_EQ(json.JsonBytes, row.json);
  }
}

// The uris are kept beside the flag, because a reading that fails or is stopped still delivers
// those it met first.
struct Uris {
  Names uris;
  bool whole = false;
};

Uris ReadUris(std::string_view json, size_t stopAfter = 1000) {
  Uris read;
  // The uri is copied into a string at once, so the test does not depend on how long the view
  // passed to the callback stays valid.
  read.whole = gltf::ReadImageUris(BytesOf(json), [&](std::string_view uri) {
    read.uris.emplace_back(uri);
    // False asks the reader to stop. The uri is stored before the test, so a stopAfter of 1 still
    // yields one uri.
    return read.uris.size() < stopAfter;
  });
  return read;
}

TEST(GltfImageUris, EveryImageUriInOrderOrThoseBeforeAFault) {
  const std::string two = ImagesJson({"METAL_DISP_1K.PNG.DDS", "sub/Glass.dds"});
  // Seventy arrays inside the outer object make 71 levels, which is refused. The row with 63
  // arrays makes 64 levels and passes, so the bound lies between these two.
  const std::string deep = std::string(70, '[') + std::string(70, ']');
  // Uris count when they belong directly to an entry of the top-level images array; those under
  // buffers or extras are passed over without a fault. A uri of another type is a fault that ends
  // the reading, so in the row with the number 7 the b.dds after it is not delivered. A valid text
  // without such an array is whole and gives no uris, while an empty text is not whole.
  const struct {
    const char* what;
    std::string json;
    Names uris;
    bool whole;
  } rows[] = {
      {"as the tools write it", two, {"METAL_DISP_1K.PNG.DDS", "sub/Glass.dds"}, true},
      {"padded with spaces and zeros",
       two + "   " + std::string(3, '\0'),
       {"METAL_DISP_1K.PNG.DDS", "sub/Glass.dds"},
       true},
      {"escapes decoded, a uri kept as written",
       "{\"images\":[{\"uri\":\"a\\\"b\\\\c\\/d\\u0041\"},{\"uri\":\"..\\\\x.dds\"},"
       "{\"uri\":\"C:/t.dds\"}]}",
       {"a\"b\\c/dA", "..\\x.dds", "C:/t.dds"},
       true},
      {"UTF-8 in Windows-1252",
       "{\"images\":[{\"uri\":\"caf\\u00e9.dds\"},{\"uri\":\"\xE2\x82\xAC\"}]}",
       {"caf\xE9.dds", "\x80"},
       true},
      {"an image without a uri, and other members",
       "{\"images\":[{\"bufferView\":2,\"mimeType\":\"image/"
       "png\"},{\"name\":\"x\",\"uri\":\"y.dds\","
       "\"extras\":{\"uri\":\"not.dds\"}}]}",
       {"y.dds"},
       true},
      {"uris elsewhere are not images'",
       "{\"buffers\":[{\"uri\":\"geometry.bin\"}],\"extras\":{\"images\":[{\"uri\":\"no.dds\"}]},"
       "\"images\":[{\"uri\":\"yes.dds\"}]}",
       {"yes.dds"},
       true},
      {"images not an array", "{\"images\":{\"uri\":\"no.dds\"}}", {}, true},
      {"not an object", "[{\"images\":[{\"uri\":\"no.dds\"}]}]", {}, true},
      {"a uri that is a number",
       "{\"images\":[{\"uri\":\"a.dds\"},{\"uri\":7},{\"uri\":\"b.dds\"}]}",
       {"a.dds"},
       false},
      {"a uri that is an object",
       "{\"images\":[{\"uri\":{\"x\":\"b.dds\"}},{\"uri\":\"c.dds\"}]}",
       {},
       false},
      {"a uri that is null", "{\"images\":[{\"uri\":null}]}", {}, false},
      {"cut short", two.substr(0, two.find("sub/Glass")), {"METAL_DISP_1K.PNG.DDS"}, false},
      {"not JSON", "images: [a.dds]", {}, false},
      {"a syntax error after the images", "{\"images\":[{\"uri\":\"a.dds\"}],}", {"a.dds"}, false},
      {"nested deeper than the bound",
       "{\"images\":[{\"uri\":\"a.dds\"}],\"x\":" + deep + "}",
       {"a.dds"},
       false},
      {"nested just within the bound",
       "{\"images\":[{\"uri\":\"a.dds\"}],\"x\":" + std::string(63, '[') + std::string(63, ']') +
           "}",
       {"a.dds"},
       true},
      {"a uri longer than the bound",
       "{\"images\":[{\"uri\":\"" + std::string(1025, 'u') + "\"}]}",
       {},
       false},
      {"empty", "", {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Uris read = ReadUris(row.json);
    EXPECT_EQ(read.uris, row.uris);
    EXPECT_EQ(read.whole, row.whole);
  }
  // The caller stops the reading.
  const Uris stopped = ReadUris(two, 1);
  EXPECT_EQ(stopped.uris, Names{"METAL_DISP_1K.PNG.DDS"});
  // A stop by the caller looks the same as a fault, although the JSON itself is sound.
  EXPECT_FALSE(stopped.whole);
}

// ---- glTF models in a library file ----------------------------------------------------------

using test_support::LoadBytes;
using test_support::Loaded;

// Casting to a reference throws when the item is not a model, and at() throws for a bad index, so
// a wrong item ends the test instead of being read as a model. The reference is valid as long as
// loaded is.
const TModelBGLItem& ModelAt(const Loaded& loaded, size_t i) {
  return dynamic_cast<const TModelBGLItem&>(*loaded.Group().Items.at(i));
}

template <class List>
Names Strings(const List& list) {
  return Names(list.begin(), list.end());
}

TEST(GltfModels, NameTexturesOfEveryLodOnceAndTheLodFiles) {
  // Three forms stand side by side: a glTF model with two LODs that share textures, an older model
  // that names a texture twice, and a glTF model whose LOD has no images.
  const std::vector<uint8_t> bytes =
      PiecesLibrary(
          {{NumberedGuid(1), SimpleGltfModel(NumberedGuid(1), "lszf-hangar4",
                                             {{"ROOF.PNG.DDS", "wall.dds", "Roof.png.dds"},
                                              {"wall.DDS", "door.dds"}})},
           {NumberedGuid(2), Pieces(SimpleModel(10, "tree", {"bark.dds", "bark.dds"}))},
           {NumberedGuid(3), SimpleGltfModel(NumberedGuid(3), "bare", {{}})}})
          .Flat();
  Loaded loaded = LoadBytes(bytes, {TBGLSectionKind::Model});
  ASSERT_EQ(loaded.result, kBglOk);
  ASSERT_EQ(loaded.Items(), 3u);
  const TModelBGLItem& hangar = ModelAt(loaded, 0);
  EXPECT_EQ(hangar.ModelVersion, kModelVersionMsfs);
  EXPECT_EQ(hangar.ModelName, "lszf-hangar4");
  // Names that differ just in letter case count as one, and the first spelling stays: ROOF.PNG.DDS
  // hides Roof.png.dds within one LOD, and wall.dds hides wall.DDS of the next. Order is that of
  // first appearance.
  EXPECT_EQ(Strings(hangar.Textures), (Names{"ROOF.PNG.DDS", "wall.dds", "door.dds"}));
  EXPECT_EQ(Strings(hangar.LodFiles), (Names{"lszf-hangar4_LOD0.gltf", "lszf-hangar4_LOD1.gltf"}));
  // Other forms keep their repeats, and no LOD files.
  const TModelBGLItem& tree = ModelAt(loaded, 1);
  EXPECT_EQ(tree.ModelVersion, kModelVersionFsx);
  EXPECT_EQ(Strings(tree.Textures), (Names{"bark.dds", "bark.dds"}));
  EXPECT_TRUE(tree.LodFiles.empty());
  EXPECT_EQ(ModelAt(loaded, 2).ModelName, "bare");
  EXPECT_TRUE(ModelAt(loaded, 2).Textures.empty());

  // The earlier reading knows no such form.
  Loaded earlier = test_support::LoadEarlier(bytes, {TBGLSectionKind::Model});
  // The load still succeeds. The glTF model is an item of another version with no name or lists,
  // and the older model beside it reads as before.
  ASSERT_EQ(earlier.result, kBglOk);
  EXPECT_EQ(ModelAt(earlier, 0).ModelVersion, kModelVersionOther);
  EXPECT_EQ(ModelAt(earlier, 0).ModelName, "");
  EXPECT_TRUE(ModelAt(earlier, 0).Textures.empty());
  EXPECT_TRUE(ModelAt(earlier, 0).LodFiles.empty());
  EXPECT_EQ(Strings(ModelAt(earlier, 1).Textures), (Names{"bark.dds", "bark.dds"}));
}

TEST(GltfModels, ChunksTheWalkDoesNotKnowArePassedOver) {
  // Models start at any offset (no alignment); chunks of other tags at either level are skipped,
  // and an MDLN chunk names no glTF model.
  Pieces lod = Glb({.Json = ImagesJson({"a.dds"}), .JsonPadding = '\0', .BinBytes = 3});
  MdlWriter riff;
  const std::string xml = ModelInfoXml("{0a}", "odd", {"odd.gltf"});
  const std::vector<uint8_t> glb = lod.Flat();
  // The MDLN name comes before the GXML, so a walk that took the first name it met would report
  // "not this".
  riff.BeginRiff("GLTF")
      .ModelName("not this")
      .Chunk("GXML", Concat({{xml.begin(), xml.end()}, {0, 0}}));
  // Chunks of unknown tags stand before the GLB inside GLBD and after GLBD at the outer level. The
  // tag's length is given as 4, because its last character is a zero that would otherwise end the
  // string.
  riff.BeginChunk("GLBD").Chunk("LODX", Pattern(5)).Chunk(std::string_view("GLB\0", 4), glb);
  riff.EndChunk().Chunk("GXM2", Pattern(3)).EndRiff();
  // The first model is a single byte long, which puts the start of the second at an odd distance
  // from it.
  const std::vector<uint8_t> bytes =
      PiecesLibrary({{NumberedGuid(1), Pieces(Pattern(1))}, {NumberedGuid(2), Pieces(riff.Take())}})
          .Flat();
  Loaded loaded = LoadBytes(bytes, {TBGLSectionKind::Model});
  ASSERT_EQ(loaded.result, kBglOk);
  const TModelBGLItem& model = ModelAt(loaded, 1);
  EXPECT_EQ(model.ModelVersion, kModelVersionMsfs);
  EXPECT_EQ(model.ModelName, "odd");
  EXPECT_EQ(Strings(model.Textures), Names{"a.dds"});
  EXPECT_EQ(Strings(model.LodFiles), Names{"odd.gltf"});
}

// Each damaged model stands between two sound ones: it keeps its GUID and MSFS with what could be
// read, and the file loads.
TEST(GltfModels, DamagedModelsKeepWhatCouldBeRead) {
  const Guid guid = NumberedGuid(9);
  const auto model = [](std::string xml, std::vector<Pieces> lods) {
    return GltfModel({.Xml = std::move(xml), .Lods = std::move(lods)});
  };
  const auto lod = [](std::string json) { return Glb({.Json = std::move(json), .BinBytes = 16}); };
  const std::string xml = ModelInfoXml("{0a}", "hut", {"hut0.gltf", "hut1.gltf"});
  const std::string json = ImagesJson({"a.dds", "b.dds"});
  const std::vector<uint8_t> whole = lod(json).Flat();
  // Cuts the finished bytes, so the lengths stated inside still describe the whole GLB. Cut at 11,
  // not even its 12-byte header is complete.
  const auto cutGlb = [&](size_t length) {
    return Pieces(
        std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
  };
  // XML and LODs are read independently: broken XML costs the name but not the textures, and a
  // damaged GLB costs its own remaining textures but not those of the next LOD. Hence the JSON
  // with the stray comma gives a.dds, and the LOD after it still adds c.dds. A GLB of version 1
  // gives no textures, yet the name is kept.
  const struct {
    const char* what;
    Pieces mdl;
    std::string name;
    Names textures;
  } rows[] = {
      {"sound", model(xml, {lod(json)}), "hut", {"a.dds", "b.dds"}},
      {"GXML without a name",
       model("<ModelInfo><LODS/></ModelInfo>", {lod(json)}),
       "",
       {"a.dds", "b.dds"}},
      {"broken XML", model("<ModelInfo name=\"hut", {lod(json)}), "", {"a.dds", "b.dds"}},
      {"a GLB cut in its header",
       model(xml, {cutGlb(11), lod(ImagesJson({"c.dds"}))}),
       "hut",
       {"c.dds"}},
      {"a GLB cut in its JSON",
       model(xml, {cutGlb(whole.size() / 3 + 10), lod(ImagesJson({"c.dds"}))}),
       "hut",
       {"c.dds"}},
      {"JSON that does not parse",
       model(xml, {lod("{\"images\":[{\"uri\":\"a.dds\"},]}"), lod(ImagesJson({"c.dds"}))}),
       "hut",
       {"a.dds", "c.dds"}},
      {"a uri that is not a string",
       model(xml, {lod("{\"images\":[{\"uri\":\"a.dds\"},{\"uri\":false},{\"uri\":\"b.dds\"}]}")}),
       "hut",
       {"a.dds"}},
      {"a GLB of version 1", model(xml, {Glb({.Json = json, .Version = 1})}), "hut", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<uint8_t> bytes =
        PiecesLibrary({{NumberedGuid(1), SimpleGltfModel(NumberedGuid(1), "before", {{"x.dds"}})},
                       {guid, row.mdl},
                       {NumberedGuid(3), SimpleGltfModel(NumberedGuid(3), "after", {{"y.dds"}})}})
            .Flat();
    Loaded loaded = LoadBytes(bytes, {TBGLSectionKind::Model});
    ASSERT_EQ(loaded.result, kBglOk);
    ASSERT_EQ(loaded.Items(), 3u);
    const TModelBGLItem& damaged = ModelAt(loaded, 1);
    // Data begins with the GUID, and stays in place whatever is wrong with the model behind it.
    EXPECT_TRUE(std::equal(guid.begin(), guid.end(), damaged.Data.begin()));
    EXPECT_EQ(damaged.ModelVersion, kModelVersionMsfs);
    EXPECT_EQ(damaged.ModelName, row.name);
    EXPECT_EQ(Strings(damaged.Textures), row.textures);
    // The neighbours show that the fault stays inside its model and does not move the place where
    // the next one is read.
    EXPECT_EQ(ModelAt(loaded, 0).ModelName, "before");
    EXPECT_EQ(ModelAt(loaded, 2).ModelName, "after");
    EXPECT_EQ(Strings(ModelAt(loaded, 2).Textures), Names{"y.dds"});
  }
}

TEST(GltfModels, IndexEntriesPastTheEnd) {
  // The last model's geometry is cut by the end of the file, which the walk never reads: it keeps
  // all it reads. An entry whose offset lies past the end holds no model data at all (FS0), and
  // the file still loads.
  std::vector<uint8_t> bytes =
      PiecesLibrary({{NumberedGuid(1), SimpleGltfModel(NumberedGuid(1), "whole", {{"a.dds"}})},
                     {NumberedGuid(2),
                      SimpleGltfModel(NumberedGuid(2), "cut", {{"b.dds"}, {"c.dds"}}, 4000)}})
          .Flat();
  // Takes 2000 bytes off the end, fewer than the 4000 of geometry in the last LOD, so the JSON
  // with c.dds before it stays complete.
  bytes.resize(bytes.size() - 2000);
  // Model entries begin at 56 + 20 + 16 = 92, after the header, one section entry and one group
  // entry. The 16-byte GUID comes first in an entry, so the offset is at 92 + 16.
  PatchU32(bytes, 92 + 16, 0xFFFFFF00);  // the first entry's offset
  Loaded loaded = LoadBytes(bytes, {TBGLSectionKind::Model});
  ASSERT_EQ(loaded.result, kBglOk);
  EXPECT_EQ(ModelAt(loaded, 0).ModelVersion, kModelVersionNoRiff);
  EXPECT_EQ(ModelAt(loaded, 1).ModelVersion, kModelVersionMsfs);
  EXPECT_EQ(ModelAt(loaded, 1).ModelName, "cut");
  EXPECT_EQ(Strings(ModelAt(loaded, 1).Textures), (Names{"b.dds", "c.dds"}));
}

// Every prefix of a glTF library loads with a reader's result, and each model keeps a prefix of
// its textures in order.
TEST(GltfModels, EveryPrefixOfALibraryLoadsCleanly) {
  // The first model's textures are spread over two LODs, so a cut can leave it with none, with the
  // first ones or with all three, but not with c.dds alone.
  const Names textures[] = {{"a.dds", "b.dds", "c.dds"}, {"d.dds"}};
  const std::vector<uint8_t> whole =
      PiecesLibrary({{NumberedGuid(1),
                      SimpleGltfModel(NumberedGuid(1), "one",
                                      {{textures[0][0], textures[0][1]}, {textures[0][2]}}, 20)},
                     {NumberedGuid(2), SimpleGltfModel(NumberedGuid(2), "two", {textures[1]}, 20)}})
          .Flat();
  // Both ends are included: the empty file and the complete one.
  for (size_t length = 0; length <= whole.size(); ++length) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
    Loaded loaded = LoadBytes(prefix, {TBGLSectionKind::Model});
    ASSERT_LE(loaded.result, 0) << length;
    // Results from 0 down to -5 are allowed. An unreadable record, -6, and a file too large, -99,
    // would be wrong for any prefix.
    ASSERT_GE(loaded.result, -5) << length;
    // A load that succeeds may still have no section or group, and the helpers below need one to
    // look into.
    if (loaded.result != kBglOk || loaded.bgl->Sections.empty() ||
        loaded.Section().Groups.empty()) {
      continue;
    }
    for (size_t i = 0; i < loaded.Items(); ++i) {
      const TModelBGLItem& model = ModelAt(loaded, i);
      const Names kept = Strings(model.Textures);
      // Must come before the comparison, which walks the expected list for as many names as were
      // kept and would run past its end if there were more.
      ASSERT_LE(kept.size(), textures[i].size()) << length;
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), textures[i].begin())) << length;
      // A name is read whole or not at all; a shortened one such as "tw" would fail.
      EXPECT_TRUE(model.ModelName.empty() || model.ModelName == (i == 0 ? "one" : "two")) << length;
    }
    // A prefix of the textures may be empty, so the loop's checks alone would accept a reader that
    // finds nothing. The complete file has to give the full lists.
    if (length == whole.size()) {
      EXPECT_EQ(Strings(ModelAt(loaded, 0).Textures), textures[0]);
      EXPECT_EQ(Strings(ModelAt(loaded, 1).Textures), textures[1]);
    }
  }
}

}  // namespace
}  // namespace tarnwick
