#include "scan/committer.h"

#include <utility>

namespace tarnwick {

Committer::Committer(platform::TextFile report, std::function<void()> onFileHandled,
                     ScanSummary summary)
    : report_(std::move(report)),
      onFileHandled_(std::move(onFileHandled)),
      summary_(std::move(summary)) {}

void Committer::Commit(const FileJob& job, const FileBlock& block) {
  const FileBlock::BlockFacts& facts = block.Facts;
  if (facts.Why.Why != ScanSummary::Reason::FolderNotListed) summary_.FileMet();
  for (const FileBlock::Placed& placed : block.Placements) {
    placements_.Add(placed.Guid, placed.Count, block.ShownPath);
  }
  if (!facts.Reported) {
    summary_.PassedOver(facts.Why, job.Path);
    return;
  }
  if (onFileHandled_) onFileHandled_();
  summary_.FileReported();
  report_.Write(block.Lines.Text());
  for (const std::array<uint8_t, 16>& guid : block.Guids) guids_.AddGuid(guid, block.ShownPath);
  summary_.ModelsListed(block.Guids.size());
  summary_.TextureLines(facts.Found, facts.Missing);
  if (facts.Unchecked > 0) {
    summary_.Unchecked(facts.Unchecked, block.UncheckedFolder, block.UncheckedWhy);
  }
  if (facts.SameStem > 0) summary_.SameStem(facts.SameStem, block.StemMissing, block.StemPresent);
  // Each spelling is added to the list once, in walk order: most names recur.
  for (const FileBlock::Texture& texture : block.Textures) {
    if (!texture.Keyed) continue;
    if (texture.Claim != nullptr && !texture.Claim->FirstIn(facts.Number)) continue;
    textures_.AddWithKey(block.TextureName(texture), block.Key(texture));
  }
}

void Committer::WriteGuidReport(platform::TextFile& out, unsigned threads, Spin spin) const {
  out.WriteLine("Tarnwick - GUID occurence list");
  out.WriteLine("GUID,occurences,BGL files");
  guids_.WriteEntries(out, threads, spin);
}

void Committer::WriteTextureReport(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - texture list");
  textures_.WriteEntries(out);
}

void Committer::WritePlacementReport(platform::TextFile& out) const {
  out.WriteLine("Tarnwick - placed library objects");
  out.WriteLine("GUID,placements,libraries,BGL files");
  placements_.WriteEntries(out, guids_);
}

void Committer::SummarizePlacements() {
  const PlacementTally::Unheld unheld = placements_.NotInLibraries(guids_);
  summary_.Placements(placements_.Placements(), placements_.Size(), unheld.Guids,
                      unheld.Placements);
}

void Committer::FreeLists() {
  guids_.Clear();
  textures_.Clear();
  placements_.Clear();
}

}  // namespace tarnwick
