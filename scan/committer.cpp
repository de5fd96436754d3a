/*
 * Turns finished blocks into report lines and summary counts. Commit records a block's path and
 * facts, then passes its text to Hold, which gathers buffers until WriteHeld writes them together
 * and keeps them as spares for later blocks. CloseReport writes the remainder, which may never
 * have reached the threshold. The list reports and SummarizePlacements read the shared tables, so
 * FreeLists has to come after them.
 */
#include "scan/committer.h"

#include <utility>

namespace tarnwick {

namespace {
// The lines held before they are written: a few blocks' worth.
constexpr size_t kHeldBytes = size_t{64} << 10;
}  // namespace

Committer::Committer(platform::TextFile report, std::function<void()> onFileHandled,
                     ScanSummary summary)
    : report_(std::move(report)),
      onFileHandled_(std::move(onFileHandled)),
      summary_(std::move(summary)) {}

void Committer::Commit(const FileJob& job, FileBlock& block) {
  const FileBlock::BlockFacts& facts = block.Facts;
  if (facts.Why.Why != ScanSummary::Reason::FolderNotListed) summary_.FileMet();
  // A file can place objects yet not be reported, so its path is set before the early return
  // below; the placement list names it by block number.
  if (facts.Reported || facts.Places) {
    tables_.Paths.Set(static_cast<uint32_t>(facts.Number), block.ShownPath);
  }
  if (!facts.Reported) {
    summary_.PassedOver(facts.Why, job.Path);
    return;
  }
  if (onFileHandled_) onFileHandled_();
  summary_.FileReported();
  Hold(block.Lines);
  summary_.ModelsListed(facts.Models);
  summary_.TextureLines(facts.Found, facts.Missing);
  if (facts.Unchecked > 0) {
    summary_.Unchecked(facts.Unchecked, block.UncheckedFolder, block.UncheckedWhy);
  }
  if (facts.SameStem > 0) summary_.SameStem(facts.SameStem, block.StemMissing, block.StemPresent);
}

void Committer::Hold(platform::TextBuffer& lines) {
  // The block's text is not copied: its buffer is taken, and the block gets a spare one.
  std::string spare;
  if (!spare_.empty()) {
    spare = std::move(spare_.back());
    spare_.pop_back();
  }
  // Counted before Exchange, after which lines holds the spare instead of this text.
  heldBytes_ += lines.Text().size();
  held_.push_back(lines.Exchange(std::move(spare)));
  // With 40,000 bytes held, a block of 30,000 makes 70,000, past the 65,536 limit, so both are
  // written at once.
  if (heldBytes_ >= kHeldBytes) WriteHeld();
}

void Committer::WriteHeld() {
  if (held_.empty()) return;
  // The views point into the strings of held_, which must stay unchanged until the write returns.
  std::vector<std::string_view> pieces(held_.begin(), held_.end());
  report_.WriteGathered(pieces);
  for (std::string& text : held_) {
    text.clear();
    spare_.push_back(std::move(text));
  }
  held_.clear();
  heldBytes_ = 0;
}

void Committer::CloseReport() {
  WriteHeld();
  GiveBack(spare_);
  report_.Close();
}

void Committer::WriteGuidReport(platform::TextFile& out, Threads threads, Spin spin) const {
  out.WriteLine("Tarnwick - GUID occurence list");
  out.WriteLine("GUID,occurences,BGL files");
  tables_.Guids.WriteEntries(out, threads, spin);
}

void Committer::WriteTextureReport(platform::TextFile& out, Threads threads, Spin spin) const {
  out.WriteLine("Tarnwick - texture list");
  tables_.Textures.WriteEntries(out, threads, spin);
}

void Committer::WritePlacementReport(platform::TextFile& out, Threads threads, Spin spin) const {
  out.WriteLine("Tarnwick - placed library objects");
  out.WriteLine("GUID,placements,libraries,BGL files");
  tables_.Placements.WriteEntries(out, tables_.Guids, threads, spin);
}

void Committer::SummarizePlacements() {
  // An object counts as unheld by comparison with the GUID table, so both tables must still be
  // filled here.
  const PlacementTally::Unheld unheld = tables_.Placements.NotInLibraries(tables_.Guids);
  summary_.Placements(tables_.Placements.Placements(), tables_.Placements.Size(), unheld.Guids,
                      unheld.Placements);
}

void Committer::FreeLists() {
  tables_.Guids.Clear();
  tables_.Textures.Clear();
  tables_.Placements.Clear();
  tables_.Paths.Clear();
}

}  // namespace tarnwick
