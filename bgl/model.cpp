#include "bgl/model.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bgl/format.h"
#include "bgl/gltf.h"
#include "bgl/result.h"
#include "platform/ascii.h"

namespace tarnwick {

namespace {

// An FS9 texture list: a head of 8 bytes (the count among them), each entry's head and name
// field, and a 2-byte tail.
constexpr int64_t kFs9TextureEntry = kBglFs9TextureEntryHead + kBglTextureNameWidth;
constexpr int64_t kFs9TextureListFrame = 10;

// The chunks of a glTF model: its XML, the container of its LODs, and one LOD's binary glTF.
constexpr uint32_t kTagGltf = ChunkTag("GLTF");
constexpr uint32_t kTagGxml = ChunkTag("GXML");
constexpr uint32_t kTagGlbd = ChunkTag("GLBD");
constexpr uint32_t kTagGlb = ChunkTag(std::string_view("GLB\0", 4));

}  // namespace

// The chunk walk over one model's data. Every read must be delivered whole: the first short read
// ends the walk, keeping what was gathered before it, so sizes and counts that point past the end
// of the file stop there. Running counts are 64-bit, so no size can wrap them. Each chunk header
// and each kept name draws on the load's allowance, which ends the walk as well once spent: many
// entries may point at the same model data. What the model keeps is copied as it is read, into
// the load's staging bytes (BglImage::Staging), which the record takes in one piece at the end:
// no name views bytes of the file that a later read may replace.
class ModelChunkWalk {
 public:
  ModelChunkWalk(BglImage& file, TModelBGLItem& model)
      : file_(file), model_(model), staged_(file.Staging()) {
    staged_.clear();
  }

  void Run() {
    uint32_t tag = 0;
    if (!Field(tag) || tag != kTagRiff) return;
    uint32_t riffSize = 0;
    uint32_t form = 0;
    if (!Field(riffSize) || !Field(form)) return;
    model_.ModelVersion = VersionOfForm(form);
    if (model_.ModelVersion == kModelVersionOther) return;
    uint64_t count = 4;  // the form type, which the RIFF size includes
    do {
      uint32_t size = 0;
      if (!ChunkHeader(tag, size)) return;
      count += 8;
      if (IsContainer(tag)) {
        uint64_t inner = 0;
        const bool whole = Container(size, inner);
        count += inner;
        if (!whole) return;
      } else if (tag == kTagMdln && !Gltf()) {
        if (!ModelName(size)) return;
        count += size;
      } else if (tag == kTagGxml && Gltf()) {
        if (!ModelInfo(size)) return;
        count += size;
      } else {
        file_.Seek(size, SeekFrom::Current);
        count += size;
      }
    } while (count < riffSize);
  }

  // Points the model's views at the names the walk kept.
  void Finish() {
    model_.KeepNames(staged_, name_, textures_, lods_);
    // A damaged model can stage as much as the allowance pays for: its bytes go now, not with
    // the load.
    constexpr size_t kKeptStaging = size_t{1} << 20;
    if (staged_.capacity() > kKeptStaging) std::string().swap(staged_);
  }

 private:
  int32_t VersionOfForm(uint32_t form) const {
    if (form == kTagMdl9) return kModelVersionFs9;
    if (form == kTagMdlx) return kModelVersionFsx;
    if (form == kTagPv20 && file_.Reading().Prepar3dModels) return kModelVersionP3d;
    if (form == kTagGltf && file_.Reading().GltfModels) return kModelVersionMsfs;
    return kModelVersionOther;
  }
  bool Gltf() const { return model_.ModelVersion == kModelVersionMsfs; }
  bool IsContainer(uint32_t tag) const {
    if (Gltf()) return tag == kTagGlbd;
    return tag == kTagExte || tag == kTagMdld;
  }

  // The sub-chunks of a container, up to limit bytes; inner is their count. False when a read
  // came back short.
  bool Container(uint32_t limit, uint64_t& inner) {
    do {
      uint32_t tag = 0;
      uint32_t size = 0;
      if (!ChunkHeader(tag, size)) return false;
      inner += 8;
      if (Gltf()) {
        if (tag == kTagGlb && !Lod(size)) return false;
        if (tag != kTagGlb) file_.Seek(size, SeekFrom::Current);
        inner += size;
      } else if (tag == kTagText && model_.ModelVersion == kModelVersionFs9) {
        uint16_t ignored16 = 0;
        uint16_t n = 0;
        uint32_t ignored32 = 0;
        if (!Field(ignored16) || !Field(n) || !Field(ignored32)) return false;
        ReserveTextures(n, kFs9TextureEntry);
        for (uint16_t i = 0; i < n; ++i) {
          if (!Whole(kBglFs9TextureEntryHead) || !TextureName()) return false;
        }
        if (!Field(ignored16)) return false;
        inner += static_cast<uint64_t>(kFs9TextureEntry * n + kFs9TextureListFrame);
      } else if (tag == kTagText) {
        // Any rest of size mod 64 is not read; the next header follows the last name field.
        const uint32_t n = size / kBglTextureNameWidth;
        ReserveTextures(n, kBglTextureNameWidth);
        for (uint32_t i = 0; i < n; ++i) {
          if (!TextureName()) return false;
        }
        inner += size;
      } else {
        file_.Seek(size, SeekFrom::Current);
        inner += size;
      }
    } while (inner < limit);
    return true;
  }

  // The name is the data without its last byte. A name that reaches past the end of the file is
  // not taken (nothing is allocated for it) and ends the walk.
  bool ModelName(uint32_t size) {
    if (size > file_.Length() - file_.Position() || !file_.Spend(allowance::TextBlock(size))) {
      return false;
    }
    // Whole, as tested above; an empty one takes no byte.
    const size_t length = size == 0 ? 0 : size - 1u;
    if (file_.ViewsStay()) {
      const std::span<const uint8_t> data = file_.View(size);
      name_ = {reinterpret_cast<const char*>(data.data()), 0, length};
      return true;
    }
    const size_t at = staged_.size();
    staged_.resize(at + size);
    file_.Read(staged_.data() + at, size);
    name_ = {nullptr, at, length};
    return true;
  }

  // Room for the n names a texture list declares, as far as the file can hold them and the
  // allowance pay for their string objects.
  void ReserveTextures(uint64_t n, int64_t entryBytes) {
    const int64_t left = file_.Length() - file_.Position();
    const uint64_t fit = left > 0 ? static_cast<uint64_t>(left / entryBytes) : 0;
    const auto payable = static_cast<uint64_t>(file_.Unspent() / allowance::kStringObject);
    const auto names = static_cast<size_t>(std::min({n, fit, payable}));
    textures_.reserve(textures_.size() + names);
  }

  // A 64-byte name field; the name ends at its first zero byte.
  bool TextureName() {
    const char* field = Whole(kBglTextureNameWidth);
    if (field == nullptr) return false;
    const void* end = std::memchr(field, '\0', kBglTextureNameWidth);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field)
                              : static_cast<size_t>(kBglTextureNameWidth);
    if (!file_.Spend(allowance::kStringObject + allowance::TextBlock(length))) return false;
    textures_.push_back(FromFile(std::string_view(field, length)));
    return true;
  }

  // ---- glTF ---------------------------------------------------------------------------------

  // The chunk's bytes, as many as the file holds up to limit, paid for as parsed bytes; none, as
  // a read that comes back short, when the allowance does not pay for them.
  std::optional<std::span<const uint8_t>> Parsed(int64_t size, int64_t limit) {
    const int64_t wanted =
        std::clamp<int64_t>(std::min(size, limit), 0, file_.Length() - file_.Position());
    if (!file_.Spend(allowance::kParsedByte * wanted)) return std::nullopt;
    return file_.View(wanted);
  }

  // The model's name and LOD files from its XML. Broken XML gives what was read before the
  // fault; the walk goes on behind the chunk.
  bool ModelInfo(uint32_t size) {
    const int64_t end = file_.Position() + size;
    const std::optional<std::span<const uint8_t>> xml = Parsed(size, gltf::kModelInfoLimit);
    if (!xml) return false;
    const gltf::ModelInfo info = gltf::ReadModelInfo(*xml);
    if (!KeepName(info.Name, name_)) return false;
    for (const std::string& file : info.LodFiles) {
      TModelBGLItem::NameAt lod;
      if (!KeepName(file, lod)) return false;
      lods_.push_back(lod);
    }
    file_.Seek(end, SeekFrom::Begin);
    return true;
  }

  // One LOD's binary glTF: its head, then its JSON, never its geometry. A LOD whose head or JSON
  // is damaged gives the textures read before the fault, and the walk goes on with the next.
  bool Lod(uint32_t size) {
    const int64_t end = file_.Position() + size;
    uint8_t head[gltf::kGlbHeadSize];
    const int64_t headBytes = std::min<int64_t>(size, gltf::kGlbHeadSize);
    const int32_t delivered = file_.Read(head, headBytes);
    const gltf::GlbJson json =
        gltf::ReadGlbHead(std::span<const uint8_t>(head, static_cast<size_t>(delivered)), size);
    if (json.Valid) {
      const std::optional<std::span<const uint8_t>> text = Parsed(json.JsonBytes, gltf::kJsonLimit);
      if (!text) return false;
      bool paid = true;
      gltf::ReadImageUris(*text, [&](std::string_view uri) { return paid = Texture(uri); });
      if (!paid) return false;
    }
    file_.Seek(end, SeekFrom::Begin);
    return true;
  }

  // A texture of a glTF model, kept unless the model has it already in some letter case.
  bool Texture(std::string_view uri) {
    if (!seen_) seen_.emplace();
    if (!seen_->insert(platform::AsciiLower(uri)).second) return true;
    if (!file_.Spend(allowance::kStringObject + allowance::TextBlock(uri.size()))) return false;
    textures_.push_back(Stage(uri));
    return true;
  }

  bool KeepName(std::string_view text, TModelBGLItem::NameAt& name) {
    if (!file_.Spend(allowance::kStringObject + allowance::TextBlock(text.size()))) return false;
    name = Stage(text);
    return true;
  }

  // The next count bytes (count > 0), viewed until the next read: the caller stages what it
  // keeps. None, as a read that comes back short, when fewer bytes are left.
  const char* Whole(int64_t count) {
    const std::span<const uint8_t> view = file_.View(count);
    if (static_cast<int64_t>(view.size()) != count) return nullptr;
    return reinterpret_cast<const char*>(view.data());
  }

  TModelBGLItem::NameAt Stage(std::string_view name) {
    const TModelBGLItem::NameAt staged{nullptr, staged_.size(), name.size()};
    staged_.append(name);
    return staged;
  }
  // A name among bytes that View gave: kept where it is when they stay, else staged.
  TModelBGLItem::NameAt FromFile(std::string_view name) {
    if (file_.ViewsStay()) return {name.data(), 0, name.size()};
    return Stage(name);
  }

  bool ChunkHeader(uint32_t& tag, uint32_t& size) {
    return file_.Spend(allowance::kChunkVisit) && Field(tag) && Field(size);
  }
  template <class T>
  bool Field(T& value) {
    return ReadField(file_, value) == static_cast<int32_t>(sizeof(T));
  }

  BglImage& file_;
  TModelBGLItem& model_;
  std::string& staged_;
  TModelBGLItem::NameAt name_;
  // Where the names lie until the walk ends: on the stack for the many models of a few names.
  std::array<std::byte, 1024> placesOnStack_;
  std::pmr::monotonic_buffer_resource places_{placesOnStack_.data(), placesOnStack_.size()};
  std::pmr::vector<TModelBGLItem::NameAt> textures_{&places_};
  std::pmr::vector<TModelBGLItem::NameAt> lods_{&places_};
  // A glTF model's textures, in lower case; made for the first, so the other forms' walks pay
  // nothing for it.
  std::optional<std::unordered_set<std::string>> seen_;
};

bool TModelBGLItem::SetupData() {
  AllocData(kBglModelEntrySize);
  AllowsSubs = true;
  return true;
}

void TModelBGLItem::KeepNames(std::string_view staged, NameAt name,
                              const std::pmr::vector<NameAt>& textures,
                              const std::pmr::vector<NameAt>& lods) {
  size_t length = name.Length;
  for (const NameAt& texture : textures) length += texture.Length;
  for (const NameAt& lod : lods) length += lod.Length;
  names_.resize(length);
  // Each name copied into its place in the one copy, and viewed there.
  char* next = names_.data();
  const auto keep = [&](const NameAt& at) {
    const std::string_view kept(next, at.Length);
    if (at.Length != 0) {
      std::memcpy(next, at.InFile != nullptr ? at.InFile : staged.data() + at.At, at.Length);
    }
    next += at.Length;
    return kept;
  };
  ModelName = keep(name);
  Textures.clear();
  Textures.reserve(textures.size());
  for (const NameAt& texture : textures) Textures.push_back(keep(texture));
  LodFiles.clear();
  LodFiles.reserve(lods.size());
  for (const NameAt& lod : lods) LodFiles.push_back(keep(lod));
}

void TModelBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  Textures.clear();
  const int64_t resume = file.Position();
  // result carries the group's DataOffset, an unsigned 32-bit value; the model data lies at that
  // base plus the entry's offset, summed in 64 bits. A sum beyond the end of the file is no model
  // data at all.
  const int64_t start =
      int64_t{static_cast<uint32_t>(result)} + LoadU32(Data, kBglModelOffsetField);
  file.Seek(start, SeekFrom::Begin);
  ModelChunkWalk walk(file, *this);
  walk.Run();
  walk.Finish();
  file.Seek(resume, SeekFrom::Begin);
  result = kBglOk;
}

}  // namespace tarnwick
