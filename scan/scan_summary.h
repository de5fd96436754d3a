#pragma once
// What a scan did, for a person: the files it met and reported, the models and texture lines it
// wrote, and what it passed over, by reason, with the first few paths of each. A few lines on
// standard error at the end of a scan, however big the tree.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class TNewBGL;

class ScanSummary {
 public:
  // Why a file or folder was passed over, in the order the summary lists them.
  enum class Reason : uint8_t {
    TooLarge,         // 720,896 bytes or more
    OlderFormat,      // marker 0x0001
    OtherFormat,      // any other marker, or too short for one
    CannotOpen,       // the host's reason as detail
    FailedToLoad,     // one group per result code, its text as detail
    NoModelData,      // loaded, without a model-data section
    OutOfMemory,      // the load ran out of memory
    FolderNotListed,  // a folder of the walk, the host's reason as detail
  };
  // How many paths each reason names.
  static constexpr size_t kPathsShown = 3;

  void FileMet() { ++filesMet_; }
  void FileReported() { ++filesReported_; }
  void ModelListed() { ++models_; }
  void TextureLine(bool found) { ++(found ? texturesFound_ : texturesMissing_); }
  // A file or folder passed over. code tells the groups of FailedToLoad apart; detail (the host's
  // reason, the result's text) is shown beside the first paths.
  void PassedOver(Reason reason, std::string_view path, std::string_view detail = {},
                  int32_t code = 0);
  // The reason a load that did not give a reportable file is passed over: its result (any but
  // kBglOk), or, with kBglOk, a file without model data.
  void PassedOverLoad(const TNewBGL& bgl, int32_t result, std::string_view path);

  uint64_t FilesMet() const { return filesMet_; }
  uint64_t FilesReported() const { return filesReported_; }
  uint64_t Models() const { return models_; }
  uint64_t TexturesFound() const { return texturesFound_; }
  uint64_t TexturesMissing() const { return texturesMissing_; }
  // How many were passed over for reason (all codes).
  uint64_t PassedOverCount(Reason reason) const;

  // The summary's lines, each without its line end.
  void WriteLines(const std::function<void(std::string_view)>& line) const;

 private:
  struct Group {
    Reason Why;
    int32_t Code = 0;
    std::string Detail;  // of the group, for FailedToLoad
    uint64_t Count = 0;
    std::vector<std::string> Shown;  // the first paths, with their detail
  };
  Group& GroupOf(Reason reason, int32_t code, std::string_view detail);

  uint64_t filesMet_ = 0;
  uint64_t filesReported_ = 0;
  uint64_t models_ = 0;
  uint64_t texturesFound_ = 0;
  uint64_t texturesMissing_ = 0;
  std::vector<Group> groups_;  // in the order first met; listed in reason order
};

}  // namespace tarnwick
