#pragma once
// What a scan did, for a person: the files it met and reported, the models and texture lines it
// wrote, the files it read without library objects, what it passed over, by reason, with the
// first few paths of each (every path when asked), and hints where a result is easy to misread.
// A few lines on standard error at the end of a scan, however big the tree.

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
    TooLarge,         // larger than the reader reads
    OlderFormat,      // marker 0x0001
    OtherFormat,      // any other marker, or too short for one
    CannotOpen,       // the host's reason as detail
    FailedToLoad,     // one group per result code, its text as detail
    NoModelData,      // loaded, without a model-data section: read, not passed over
    OutOfMemory,      // the load ran out of memory
    FolderNotListed,  // a folder of the walk, the host's reason as detail
  };
  // How many paths each reason names, unless every path is asked for.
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

  // everyPath: each reason names every one of its paths, one to a line.
  explicit ScanSummary(bool everyPath = false) : everyPath_(everyPath) {}

  void FileMet() { ++filesMet_; }
  void FileReported() { ++filesReported_; }
  void ModelsListed(uint64_t count) { models_ += count; }
  void TextureLines(uint64_t found, uint64_t missing) {
    texturesFound_ += found;
    texturesMissing_ += missing;
  }
  // A file or folder passed over (or, for NoModelData, read without library objects). code tells
  // the groups of FailedToLoad apart; detail (the host's reason, the result's text) is shown
  // beside the first paths.
  void PassedOver(Reason reason, std::string_view path, std::string_view detail = {},
                  int32_t code = 0);
  void PassedOver(const PassOver& why, std::string_view path) {
    PassedOver(why.Why, path, why.Detail, why.Code);
  }

  // The placements of every file read, of guids GUIDs; unheldGuids of those GUIDs, with
  // unheldPlacements placements, are in no library file of the scan.
  void Placements(uint64_t placements, uint64_t guids, uint64_t unheldGuids,
                  uint64_t unheldPlacements);
  // count texture lines were written as missing because the folder could not answer for want of
  // resources (why: the host's reason); the first such folder of each reason is named.
  void Unchecked(uint64_t count, std::string_view folder, std::string_view why);
  uint64_t UncheckedLines() const { return unchecked_; }
  // count missing texture lines name a file whose stem is beside them with another extension, as
  // the first of them, missing, beside present.
  void SameStem(uint64_t count, std::string_view missing, std::string_view present);
  // Fewer threads ran than were asked for: the host could not start more.
  void ThreadsStarted(uint64_t asked, uint64_t started, std::string_view why);
  // The scan folder lies below a folder named "scenery": every file's local texture folder is
  // localTextures, above the scan folder.
  void ScanFolderBelowScenery(std::string_view localTextures);

  // The summary's lines, each without its line end.
  void WriteLines(const std::function<void(std::string_view)>& line) const;

 private:
  struct Group {
    Reason Why;
    int32_t Code = 0;
    std::string Detail;  // of the group, for FailedToLoad
    uint64_t Count = 0;
    std::vector<std::string> Shown;  // the first paths (every path when asked), with their detail
  };
  Group& GroupOf(Reason reason, int32_t code, std::string_view detail);
  uint64_t CountOf(Reason reason) const;
  void WriteGroup(const Group& group, const std::string& heading,
                  const std::function<void(std::string_view)>& line) const;

  bool everyPath_ = false;
  uint64_t filesMet_ = 0;
  uint64_t filesReported_ = 0;
  uint64_t models_ = 0;
  uint64_t texturesFound_ = 0;
  uint64_t texturesMissing_ = 0;
  std::vector<Group> groups_;  // in the order first met; listed in reason order
  std::string placements_;     // the line of the placements, when there are any
  uint64_t unchecked_ = 0;
  std::vector<std::string> uncheckedFolders_;  // the first folders, with their reasons
  uint64_t sameStem_ = 0;
  std::string sameStemExample_;
  std::vector<std::string> hints_;
};

}  // namespace tarnwick
