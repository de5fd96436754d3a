#pragma once
// The workers' side of the scan: loads one file of the walk and forms its block (the lines of
// "tarnwick.csv", the GUIDs, the texture names with their presence answers and sort keys). Every
// worker shares one BlockMaker, which holds only what the scan fixed before it began; whatever a
// worker changes is its own (Worker) or made for any number of threads at once (SpellingClaims).

#include <string>
#include <string_view>

#include "bgl/bgl_file.h"
#include "bgl/image.h"
#include "platform/presence.h"
#include "platform/text.h"
#include "scan/file_block.h"
#include "scan/file_job.h"
#include "scan/load_budget.h"
#include "scan/package_textures.h"
#include "scan/spelling_claims.h"
#include "scan/tagged_table.h"
#include "scan/texture_lookup.h"

namespace tarnwick {

class TNewBGL;

// What one thread needs to make blocks, for that thread alone.
struct Worker {
  // claims: where the worker tells which block first holds a texture spelling, shared by every
  // worker; null for the one worker that makes every block in walk order (the pipeline run inline),
  // whose lookup then knows which spellings are new.
  // budget: the scan's memory budget, shared by every worker.
  Worker(SpellingClaims* claims, platform::PresenceService& presence, ScanBudget& budget)
      : Lookup(claims ? TextureLookup::Keep::ForTheArea : TextureLookup::Keep::ForTheRun),
        Package(presence),
        Claims(claims),
        Budget(budget) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  ImageBuffer Images;  // every file the thread loads is read into the same bytes
  // A file's placed GUIDs by GUID, to count each once per block: emptied for every file.
  TaggedTable PlacedIndex;
  TextureLookup Lookup;
  PackageTextures Package;          // the TEXTURE folder of the library file in hand
  platform::TextComparer Comparer;  // the texture list's sort keys
  SpellingClaims* const Claims;
  ScanBudget& Budget;
};

class BlockMaker {
 public:
  // The reports show the walk's paths below hostRoot (the scan root) below shownRoot instead;
  // with shownRoot empty or equal to hostRoot, as walked. Each file is loaded for its model data
  // and placements with load's allowance floor and whole-file limit; the reading is the scan's
  // own, the buffer and budget are the worker's.
  BlockMaker(std::string hostRoot, std::string shownRoot, const LoadOptions& load = {});

  // Loads the job's file and makes its block (reset first), on the worker's thread.
  void Make(const FileJob& job, Worker& worker, FileBlock& block) const;

 private:
  // Loads the job's file, its units drawn from budget, and makes its block.
  void Load(const FileJob& job, Worker& worker, LoadBudget& budget, FileBlock& block) const;
  // The block of a file loaded without error that has a model-data section.
  void Form(const FileJob& job, const TNewBGL& bgl, Worker& worker, FileBlock& block) const;
  void AddTextureLine(std::string_view texture, bool inPackage, const FileJob& job, Worker& worker,
                      FileBlock& block) const;
  // The file's placements, each GUID once with its count.
  void CountPlacements(const TNewBGL& bgl, Worker& worker, FileBlock& block) const;
  // A path of the walk as the reports show it.
  std::string ShownPath(const std::string& path) const;

  const std::string hostRoot_;
  const std::string shownRoot_;
  const LoadOptions load_;
};

}  // namespace tarnwick
