#pragma once
// The library scan: walks a scenery tree for BGL files, writes the per-file report
// "tarnwick.csv" and collects the GUID and texture lists for the two summary reports.

#include <string>
#include <vector>

#include "platform/textfile.h"
#include "scan/file_search.h"

namespace tarnwick {

class TLibSearch : public TFileSearchObj {
 public:
  // Creates "tarnwick.csv" in the current working directory (emptying a file of that name).
  // Throws platform::FatalError when it cannot be created.
  TLibSearch();

  // Handles one BGL file of the walk.
  void FoundFile(const std::string& folder, const std::string& name) override;
  // Works out the folder's local texture folder, then runs the inherited file pass.
  void SearchDir(const std::string& folder, const std::string& mask) override;

  // Writes "tarnwick_g.csv" and then "tarnwick_t.csv" in the current working directory.
  void WriteSummaries();
  // The end of the scan: frees the lists and closes "tarnwick.csv", writing out what is still
  // buffered. Throws platform::FatalError when that fails, which a destructor could not report.
  void Finish();

  // The global texture folder (scan root + "texture" + separator); set before the walk.
  std::string TextureRoot;

 protected:
  platform::TextFile Report;
  // The texture folder that belongs to the folder being searched, or empty.
  std::string LocalTextureDir;
  // Every texture name met, ascending, each once.
  std::vector<std::string> Textures;
  // One line per distinct model GUID, in the order first met: GUID,count,path;path...
  std::vector<std::string> GuidList;
};

}  // namespace tarnwick
