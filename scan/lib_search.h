#pragma once
// The library scan: walks a scenery tree for BGL files, writes the per-file report
// "tarnwick.csv" and collects the GUID and texture lists for the two summary reports.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bgl/image.h"
#include "platform/report_set.h"
#include "platform/textfile.h"
#include "scan/file_search.h"
#include "scan/guid_tally.h"
#include "scan/scan_summary.h"
#include "scan/texture_list.h"
#include "scan/texture_lookup.h"

namespace tarnwick {

class TNewBGL;
class TModelBGLItem;

class TLibSearch : public TFileSearchObj {
 public:
  // Begins the three reports of the current working directory (see platform::ReportSet: written
  // under temporary names, put in place by WriteSummaries), and shows a dot on the console for
  // each handled file. Throws platform::FatalError when a report's name cannot take a report or
  // "tarnwick.csv" cannot be begun.
  TLibSearch();
  // Writes the per-file lines to report and calls onFileHandled (when set) where the console
  // would show a dot; for tests and the fuzz target.
  explicit TLibSearch(platform::TextFile report, std::function<void()> onFileHandled = {});

  // Handles one BGL file of the walk: loads its model data and, when it loads and holds a
  // model-data section, reports it. Files that do not load are skipped silently.
  void FoundFile(const std::string& folder, const std::string& name) override;
  // Works out the folder's local texture folder, then runs the inherited file pass.
  void SearchDir(const std::string& folder, const std::string& mask) override;
  // Counts the folder in the summary.
  void FolderNotListed(const std::string& folder, const std::string& why) override;

  // The per-file work on a file loaded without error, with model data among the requested kinds:
  // the dot, the file's block of report lines, the GUID tally, the texture list and the presence
  // tests. A file without a model-data section is left alone; false then.
  bool ReportFile(const std::string& path, const TNewBGL& bgl);

  // Closes "tarnwick.csv" (throwing platform::FatalError when what is still buffered cannot be
  // written out), then writes "tarnwick_g.csv" and "tarnwick_t.csv" in the current working
  // directory, each closed before the next is created; then the three reports take their place.
  void WriteSummaries();
  // The two summaries' whole text into files the caller owns (and closes).
  void WriteGuidSummary(platform::TextFile& out) const;
  void WriteTextureSummary(platform::TextFile& out) const;
  // The end of the scan: frees the lists and closes "tarnwick.csv" unless WriteSummaries did,
  // writing out what is still buffered. Throws platform::FatalError when that fails, which a
  // destructor could not report.
  void Finish();

  // The global texture folder (scan root + "texture" + separator); set before the walk.
  std::string TextureRoot;
  // The reports show the walk's paths below hostRoot (the scan root) below shownRoot instead: the
  // same folder as the registry spells it. Set before the walk; unset, they show the paths as
  // walked.
  void ShowRootAs(std::string hostRoot, std::string shownRoot);

  // What the scan met, reported and passed over so far.
  const ScanSummary& Summary() const { return summary_; }

 private:
  // The reports of the current working directory; null for a scan that writes its per-file
  // report elsewhere, whose summaries are created directly.
  std::unique_ptr<platform::ReportSet> reports_;
  explicit TLibSearch(std::unique_ptr<platform::ReportSet> reports);
  platform::TextFile CreateSummary(size_t index);

 protected:
  platform::TextFile Report;
  // The texture folder that belongs to the folder being searched, or empty.
  std::string LocalTextureDir;
  // Every texture name met, ascending, each once.
  TextureList Textures;
  // One entry per distinct model GUID, in the order first met.
  GuidTally GuidList;

 private:
  // The file's model data, loaded; null when the load ran out of memory.
  std::unique_ptr<const TNewBGL> LoadModels(const std::string& path, int32_t& result);
  // shownPath: the file's path as the reports show it.
  void ReportModel(const std::string& shownPath, const TModelBGLItem& model);
  // Collects the texture in Textures and gives its line ending: found in the local texture
  // folder, else in the global one.
  bool TakeTexture(std::string_view texture);
  // A path of the walk as the reports show it.
  std::string ShownPath(const std::string& path) const;

  std::string hostRoot_;
  std::string shownRoot_;
  std::function<void()> onFileHandled_;
  ScanSummary summary_;
  TextureLookup lookup_;
  ImageBuffer images_;  // every file of the walk is read into the same bytes
};

// The local texture folder of a folder of the walk: up to and including the separator that begins
// the first separator + "scenery" + separator (exact bytes), then "texture" + separator; empty
// when the folder holds no such part.
std::string LocalTextureFolder(const std::string& folder);

}  // namespace tarnwick
