#pragma once
// The workers' side of the scan: loads one file of the walk and forms its block (the lines of
// "tarnwick.csv", the texture lines' presence answers), and once the block is whole adds what the
// file brings to the scan's tables: its GUIDs, its placements and the texture spellings it may
// first hold, with their sort keys. Every worker shares one BlockMaker, which holds only what the
// scan fixed before it began; whatever a worker changes is its own (Worker, its part of the
// ScanTables) or made for any number of threads at once (SpellingClaims).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bgl/bgl_file.h"
#include "bgl/image.h"
#include "platform/presence.h"
#include "platform/text.h"
#include "scan/file_block.h"
#include "scan/file_job.h"
#include "scan/load_budget.h"
#include "scan/package_textures.h"
#include "scan/scan_tables.h"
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
  // tables: the scan's tables, of which the worker takes a part of its own; budget: the scan's
  // memory budget, shared by every worker.
  Worker(SpellingClaims* claims, ScanTables& tables, platform::PresenceService& presence,
         ScanBudget& budget)
      : Lookup(claims ? TextureLookup::Keep::ForTheArea : TextureLookup::Keep::ForTheRun),
        Package(presence),
        Claims(claims),
        Part(tables.AddPart()),
        Textures(tables.Textures),
        Budget(budget) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  ImageBuffer Images;  // every file the thread loads is read into the same bytes
  TextureLookup Lookup;
  PackageTextures Package;          // the TEXTURE folder of the library file in hand
  platform::TextComparer Comparer;  // the texture list's sort keys
  SpellingClaims* const Claims;
  ScanTables::Part& Part;  // the GUIDs and placements this worker adds
  TextureList& Textures;   // shared by every worker
  ScanBudget& Budget;

  // What the block in hand brings to the tables, gathered while it is made and added once it is
  // whole, so that a file passed over midway adds nothing. The buffers keep their memory.
  struct Placed {
    std::array<uint8_t, 16> Guid{};
    uint64_t Count = 0;
  };
  struct Spelling {
    uint32_t At = 0;  // in SpellingText
    uint32_t Length = 0;
    uint32_t Line = 0;  // the texture line's place among the block's
  };
  std::vector<std::array<uint8_t, 16>> Guids;  // one per listed model, in order
  std::vector<Placed> Placements;              // each GUID placed once, in the order first placed
  TaggedTable PlacedIndex;                     // Placements by GUID
  std::vector<Spelling> Spellings;  // the texture lines whose spelling is new to the lookup
  std::string SpellingText;
  uint32_t TextureLines = 0;
  std::string Key;  // a sort key, its memory reused
  void Forget();
  // Gives back the memory of buffers that hold more than bytes.
  void LetGoAbove(size_t bytes);
};

class BlockMaker {
 public:
  // The reports show the walk's paths below hostRoot (the scan root) below shownRoot instead;
  // with shownRoot empty or equal to hostRoot, as walked. Each file is loaded for its model data
  // and placements with load's allowance floor and whole-file limit; the reading is the scan's
  // own, the buffer and budget are the worker's.
  BlockMaker(std::string hostRoot, std::string shownRoot, const LoadOptions& load = {});

  // Loads the job's file, makes its block (reset first) and adds what it brings to the scan's
  // tables, on the worker's thread. Throws std::bad_alloc when a table cannot take it: the run's
  // failure, not the file's.
  void Make(const FileJob& job, Worker& worker, FileBlock& block) const;

 private:
  // Loads the job's file, its units drawn from budget, and makes its block.
  void Load(const FileJob& job, Worker& worker, LoadBudget& budget, FileBlock& block) const;
  // The block of a file loaded without error that has a model-data section.
  void Form(const FileJob& job, const TNewBGL& bgl, Worker& worker, FileBlock& block) const;
  void AddTextureLine(std::string_view texture, bool inPackage, const FileJob& job, Worker& worker,
                      FileBlock& block) const;
  // The file's placements, each GUID once with its count.
  void CountPlacements(const TNewBGL& bgl, Worker& worker) const;
  // What the whole block brings to the tables.
  void AddToTables(Worker& worker, const FileBlock& block) const;
  // A path of the walk as the reports show it.
  std::string ShownPath(const std::string& path) const;

  const std::string hostRoot_;
  const std::string shownRoot_;
  const LoadOptions load_;
};

}  // namespace tarnwick
