#include "bgl/model.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bgl/format.h"
#include "bgl/result.h"

namespace tarnwick {

namespace {

// An FS9 texture list: a head of 8 bytes (the count among them), each entry's head and name
// field, and a 2-byte tail.
constexpr int64_t kFs9TextureEntry = kBglFs9TextureEntryHead + kBglTextureNameWidth;
constexpr int64_t kFs9TextureListFrame = 10;

// The chunk walk over one model's data. Every read must be delivered whole: the first short read
// ends the walk, keeping what was gathered before it, so sizes and counts that point past the end
// of the file stop there. Running counts are 64-bit, so no size can wrap them. Each chunk header
// and each kept name draws on the load's allowance, which ends the walk as well once spent: many
// entries may point at the same model data.
class ChunkWalk {
 public:
  ChunkWalk(BglImage& file, TModelBGLItem& model) : file_(file), model_(model) {}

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
      if (tag == kTagExte || tag == kTagMdld) {
        uint64_t inner = 0;
        const bool whole = Container(size, inner);
        count += inner;
        if (!whole) return;
      } else if (tag == kTagMdln) {
        if (!ModelName(size)) return;
        count += size;
      } else {
        file_.Seek(size, SeekFrom::Current);
        count += size;
      }
    } while (count < riffSize);
  }

 private:
  int32_t VersionOfForm(uint32_t form) const {
    if (form == kTagMdl9) return kModelVersionFs9;
    if (form == kTagMdlx) return kModelVersionFsx;
    if (form == kTagPv20 && file_.Reading().Prepar3dModels) return kModelVersionP3d;
    return kModelVersionOther;
  }

  // The sub-chunks of a container, up to limit bytes; inner is their count. False when a read
  // came back short.
  bool Container(uint32_t limit, uint64_t& inner) {
    do {
      uint32_t tag = 0;
      uint32_t size = 0;
      if (!ChunkHeader(tag, size)) return false;
      inner += 8;
      if (tag == kTagText && model_.ModelVersion == kModelVersionFs9) {
        uint16_t ignored16 = 0;
        uint16_t n = 0;
        uint32_t ignored32 = 0;
        if (!Field(ignored16) || !Field(n) || !Field(ignored32)) return false;
        ReserveTextures(n, kFs9TextureEntry);
        for (uint16_t i = 0; i < n; ++i) {
          if (Take(kBglFs9TextureEntryHead) == nullptr || !TextureName()) return false;
        }
        if (!Field(ignored16)) return false;
        inner += static_cast<uint64_t>(kFs9TextureEntry * n + kFs9TextureListFrame);
      } else if (tag == kTagText && model_.ModelVersion != kModelVersionFs9) {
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
    const std::span<const uint8_t> data = file_.View(size);
    model_.ModelName = std::string_view(reinterpret_cast<const char*>(data.data()),
                                        data.empty() ? 0 : data.size() - 1);
    return true;
  }

  // Room for the n names a texture list declares, as far as the file can hold them and the
  // allowance pay for their string objects.
  void ReserveTextures(uint64_t n, int64_t entryBytes) {
    const int64_t left = file_.Length() - file_.Position();
    const uint64_t fit = left > 0 ? static_cast<uint64_t>(left / entryBytes) : 0;
    const auto payable = static_cast<uint64_t>(file_.Unspent() / allowance::kStringObject);
    model_.Textures.reserve(model_.Textures.size() +
                            static_cast<size_t>(std::min({n, fit, payable})));
  }

  // A 64-byte name field; the name ends at its first zero byte.
  bool TextureName() {
    const char* field = Take(kBglTextureNameWidth);
    if (field == nullptr) return false;
    const void* end = std::memchr(field, '\0', kBglTextureNameWidth);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field)
                              : static_cast<size_t>(kBglTextureNameWidth);
    if (!file_.Spend(allowance::kStringObject + allowance::TextBlock(length))) return false;
    model_.Textures.emplace_back(field, length);
    return true;
  }

  // The next count bytes (count > 0), read in place: the caller copies only what it keeps. None,
  // as a read that comes back short, when fewer bytes are left.
  const char* Take(int64_t count) {
    const std::span<const uint8_t> view = file_.View(count);
    if (static_cast<int64_t>(view.size()) != count) return nullptr;
    return reinterpret_cast<const char*>(view.data());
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
};

}  // namespace

bool TModelBGLItem::SetupData() {
  AllocData(kBglModelEntrySize);
  AllowsSubs = true;
  return true;
}

void TModelBGLItem::KeepNames() {
  size_t length = ModelName.size();
  for (const std::string_view texture : Textures) length += texture.size();
  names_.clear();
  names_.reserve(length);
  const auto keep = [this](std::string_view& name) {
    const size_t at = names_.size();
    names_.append(name);
    name = std::string_view(names_).substr(at, name.size());
  };
  keep(ModelName);
  for (std::string_view& texture : Textures) keep(texture);
}

void TModelBGLItem::ReadChildren(BglImage& file, int32_t& result) {
  Textures.clear();
  const int64_t resume = file.Position();
  // result carries the group's DataOffset as a signed 32-bit value; the model data lies at that
  // base plus the entry's offset, summed in 64 bits. A sum before the start of the file is no
  // model data at all.
  const int64_t start = static_cast<int64_t>(result) + LoadU32(Data, kBglModelOffsetField);
  if (file.Seek(start, SeekFrom::Begin) >= 0) ChunkWalk(file, *this).Run();
  KeepNames();
  file.Seek(resume, SeekFrom::Begin);
  result = kBglOk;
}

}  // namespace tarnwick
