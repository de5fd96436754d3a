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

  // Why a file is passed over, as the summary groups it.
  struct PassOver {
    Reason Why = Reason::NoModelData;
    int32_t Code = 0;    // tells the groups of FailedToLoad apart
    std::string Detail;  // the host's reason, the result's text
    bool operator==(const PassOver&) const = default;
  };
  // The reason a load that did not give a reportable file is passed over: its result (any but 0),
  // or, with 0, a file without model data.
  static PassOver Classify(const TNewBGL& bgl, int32_t result);

  void FileMet() { ++filesMet_; }
  void FileReported() { ++filesReported_; }
  void ModelsListed(uint64_t count) { models_ += count; }
  void TextureLines(uint64_t found, uint64_t missing) {
    texturesFound_ += found;
    texturesMissing_ += missing;
  }
  // A file or folder passed over. code tells the groups of FailedToLoad apart; detail (the host's
  // reason, the result's text) is shown beside the first paths.
  void PassedOver(Reason reason, std::string_view path, std::string_view detail = {},
                  int32_t code = 0);
  void PassedOver(const PassOver& why, std::string_view path) {
    PassedOver(why.Why, path, why.Detail, why.Code);
  }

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
