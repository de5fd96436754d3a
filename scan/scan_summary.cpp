/*
 * Gathers the figures of a scan as it runs and turns them into lines of text at its end. Classify
 * turns a load's result into a reason, PassedOver files the path in the group of that reason and
 * code, and WriteLines lists the groups in a fixed order of reasons. The placements and the hints
 * are worded when they are told and kept as text, while the other figures stay numbers until
 * WriteLines. Nothing here takes a lock, so calls must not overlap.
 */
#include "scan/scan_summary.h"

#include <algorithm>

#include "bgl/bgl_file.h"
#include "bgl/format.h"
#include "platform/textfile.h"
#include "render/file_render.h"
#include "render/format.h"

namespace tarnwick {

namespace {

using Reason = ScanSummary::Reason;

// The reasons of files that could not be read (or folders not listed), in the order listed.
constexpr Reason kPassedOverOrder[] = {
    Reason::TooLarge,     Reason::OlderFormat, Reason::OtherFormat,     Reason::CannotOpen,
    Reason::FailedToLoad, Reason::OutOfMemory, Reason::FolderNotListed,
};

// Only 1 takes the singular: 0 gives "0 files".
std::string Count(uint64_t count, std::string_view one, std::string_view many) {
  return GroupedCount(count) + " " + std::string(count == 1 ? one : many);
}

std::string Quoted(std::string_view text) {
  return "\"" + platform::PrintableName(text) + "\"";
}

// What a group's line says of its paths, after their count.
std::string GroupText(Reason reason, uint64_t count, const std::string& detail) {
  const bool one = count == 1;
  switch (reason) {
    case Reason::TooLarge:
      return std::string(one ? "is " : "are ") + GroupedCount(kBglSizeLimit) +
             " bytes or more, which are not read";
    case Reason::OlderFormat:
      return std::string(one ? "is" : "are") +
             " of the older format (marker 0x0001), which is not read";
    case Reason::OtherFormat:
      return std::string(one ? "is" : "are") + " not of this format";
    case Reason::CannotOpen:
      return std::string("could not be opened");
    case Reason::FailedToLoad:
      return "failed to load (" + detail + ")";
    case Reason::NoModelData:  // read, not passed over: a line of its own
      return {};
    case Reason::OutOfMemory:
      return "ran out of memory while loading";
    case Reason::FolderNotListed:
      return std::string("could not be listed");
  }
  return {};
}

bool IsFolderReason(Reason reason) {
  return reason == Reason::FolderNotListed;
}

}  // namespace

// Finds the group by a plain search, as there is one for each pair of reason and code met. The
// reference holds only until the next new group, which may move the vector's elements.
ScanSummary::Group& ScanSummary::GroupOf(Reason reason, int32_t code, std::string_view detail) {
  for (Group& group : groups_) {
    if (group.Why == reason && group.Code == code) return group;
  }
  Group& group = groups_.emplace_back();
  group.Why = reason;
  group.Code = code;
  // A failed load's text belongs to its code, so the group keeps it once for its heading. The
  // details of other reasons may differ from path to path, and PassedOver puts them beside each
  // path instead.
  if (reason == Reason::FailedToLoad) group.Detail = std::string(detail);
  return group;
}

uint64_t ScanSummary::CountOf(Reason reason) const {
  uint64_t count = 0;
  for (const Group& group : groups_) {
    if (group.Why == reason) count += group.Count;
  }
  return count;
}

void ScanSummary::PassedOver(Reason reason, std::string_view path, std::string_view detail,
                             int32_t code) {
  Group& group = GroupOf(reason, code, detail);
  ++group.Count;
  // The count has gone up already, so a path left out here still shows in the "and N more" of
  // WriteGroup.
  if (!everyPath_ && group.Shown.size() >= kPathsShown) return;
  std::string shown = Quoted(path);
  if (!detail.empty() && reason != Reason::FailedToLoad) {
    shown += " (" + platform::PrintableName(detail) + ")";
  }
  group.Shown.push_back(std::move(shown));
}

void ScanSummary::Placements(uint64_t placements, uint64_t guids, uint64_t unheldGuids,
                             uint64_t unheldPlacements) {
  // With no placements the line stays empty, and WriteLines leaves it out.
  if (placements == 0) return;
  placements_ =
      " Placements: " + GroupedCount(placements) + " of " + Count(guids, "GUID", "GUIDs") + "; " +
      GroupedCount(unheldGuids) + " of " + (guids == 1 ? "it" : "those GUIDs") + " (" +
      Count(unheldPlacements, "placement", "placements") + ") " +
      (unheldGuids == 1 ? "is" : "are") + " in no library file of the scan: see tarnwick_p.csv.";
}

// Every call adds to the count, but a folder is named once for each reason and only the first
// three such pairs are kept. Later ones are not hinted at in the line, though their references are
// in its count.
void ScanSummary::Unchecked(uint64_t count, std::string_view folder, std::string_view why) {
  unchecked_ += count;
  std::string shown = Quoted(folder) + " (" + platform::PrintableName(why) + ")";
  if (uncheckedFolders_.size() < kPathsShown &&
      std::find(uncheckedFolders_.begin(), uncheckedFolders_.end(), shown) ==
          uncheckedFolders_.end()) {
    uncheckedFolders_.push_back(std::move(shown));
  }
}

void ScanSummary::SameStem(uint64_t count, std::string_view missing, std::string_view present) {
  // The example is taken while the sum is still 0, so the first call with a count above 0 settles
  // it.
  if (sameStem_ == 0)
    sameStemExample_ = Quoted(missing) + " missing, " + Quoted(present) + " present";
  sameStem_ += count;
}

void ScanSummary::ThreadsStarted(uint64_t asked, uint64_t started, std::string_view why) {
  hints_.push_back(" Only " + GroupedCount(started) + " of " + Count(asked, "thread", "threads") +
                   " could be started (" + platform::PrintableName(why) +
                   "): the scan went on with " +
                   (started == 0 ? "the walk's own thread" : GroupedCount(started)) + ".");
}

void ScanSummary::ScanFolderBelowScenery(std::string_view localTextures) {
  hints_.push_back(
      " The scan folder lies below a folder named \"scenery\", so the local texture folder of "
      "every file is " +
      Quoted(localTextures) +
      ", above the scan folder; scan from above the \"scenery\" folder to look in each area's "
      "own texture folder.");
}

// Meant for files that are not reported: a good result is taken to mean that there was no model
// data, without a look at the file. OutOfMemory and FolderNotListed are never given here.
ScanSummary::PassOver ScanSummary::Classify(const TNewBGL& bgl, int32_t result) {
  switch (result) {
    case kBglOk:
      return {Reason::NoModelData, 0, {}};
    case kBglTooLarge:
      return {Reason::TooLarge, 0, {}};
    case kBglBadMarker:
      // A file that could not be opened comes with this same result, so the open error is looked
      // at before the marker, which would otherwise put the file under a format.
      if (!bgl.OpenError.empty()) return {Reason::CannotOpen, 0, bgl.OpenError};
      return {bgl.Marker == kBglOlderMarker ? Reason::OlderFormat : Reason::OtherFormat, 0, {}};
    default:
      // The result is kept as the code, so that each kind of failure gets a group and a line of
      // its own.
      return {Reason::FailedToLoad, result, BglResultText(result)};
  }
}

// Passes on either the heading and then one line for each path, or a single line with the first
// paths. For 5 paths of which 3 are kept, that line ends in " and 2 more".
void ScanSummary::WriteGroup(const Group& group, const std::string& heading,
                             const std::function<void(std::string_view)>& line) const {
  std::string text = heading + ":";
  if (everyPath_) {
    line(text);
    for (const std::string& path : group.Shown) line("     " + path);
    return;
  }
  for (size_t i = 0; i < group.Shown.size(); ++i) text += (i > 0 ? ", " : " ") + group.Shown[i];
  if (group.Count > group.Shown.size()) {
    text += " and " + GroupedCount(group.Count - group.Shown.size()) + " more";
  }
  line(text);
}

void ScanSummary::WriteLines(const std::function<void(std::string_view)>& line) const {
  line(" " + Count(filesMet_, "BGL file", "BGL files") + " met, " +
       Count(filesReported_, "library file", "library files") + " reported with " +
       Count(models_, "model", "models") + "; texture references: " + GroupedCount(texturesFound_) +
       " found, " + GroupedCount(texturesMissing_) + " missing.");
  if (!placements_.empty()) line(placements_);
  // Files without model data were read, so they do not count as passed over: 10 met, 6 reported
  // and 1 without model data leave 3.
  const uint64_t read = filesReported_ + CountOf(Reason::NoModelData);
  // The min keeps the unsigned difference at 0 should more files be counted as read than as met.
  // The number comes from the file counts, not the groups, so an unlisted folder does not add to
  // it.
  const uint64_t passedOver = filesMet_ - std::min(filesMet_, read);
  if (passedOver > 0) line(" Passed over: " + Count(passedOver, "file", "files") + ".");
  // Groups are stored in the order first met, so each reason goes through all of them to pick out
  // its own. Failed loads with different codes follow one another in the order met. A reason
  // missing from kPassedOverOrder would never be listed here.
  for (const Reason reason : kPassedOverOrder) {
    for (const Group& group : groups_) {
      if (group.Why != reason) continue;
      const std::string count = IsFolderReason(reason) ? Count(group.Count, "folder", "folders")
                                                       : GroupedCount(group.Count);
      WriteGroup(group, "   " + count + " " + GroupText(reason, group.Count, group.Detail), line);
    }
  }
  for (const Group& group : groups_) {
    if (group.Why != Reason::NoModelData) continue;
    WriteGroup(group,
               " Read without library objects: " + Count(group.Count, "file has", "files have") +
                   " no model-data section",
               line);
  }
  // The count decides, not the folders: the line appears whenever a reference went unchecked.
  if (unchecked_ > 0) {
    std::string text = " " + Count(unchecked_, "texture reference", "texture references") +
                       " could not be checked and " + (unchecked_ == 1 ? "is" : "are") +
                       " written as missing: the texture folder could not be listed";
    for (size_t i = 0; i < uncheckedFolders_.size(); ++i) {
      text += (i > 0 ? ", " : " ") + uncheckedFolders_[i];
    }
    line(text + ". The results are incomplete: scan again with more file handles or memory.");
  }
  if (sameStem_ > 0) {
    line(" " + GroupedCount(sameStem_) + " of the missing texture references " +
         (sameStem_ == 1 ? "has" : "have") +
         " a file of the same name with another extension beside them, e.g. " + sameStemExample_ +
         ".");
  }
  // Hints come last, in the order they were told, each already a whole line.
  for (const std::string& hint : hints_) line(hint);
}

}  // namespace tarnwick
