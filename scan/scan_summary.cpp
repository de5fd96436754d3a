/*
 * Turns a scan's counters and passed-over paths into a few lines of text. Classify maps a load's
 * result to a reason, a code and a detail; PassedOver counts a path in the group for that reason
 * and code; WriteLines prints the totals and then the groups. Groups are made on first use and
 * hold a bounded number of paths, so memory follows the distinct kinds of failure, not the number
 * of files.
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

// WriteLines walks this array to find the groups, so a reason missing here would be counted but
// get no line.
constexpr Reason kReasonOrder[] = {
    Reason::TooLarge,     Reason::OlderFormat, Reason::OtherFormat, Reason::CannotOpen,
    Reason::FailedToLoad, Reason::NoModelData, Reason::OutOfMemory, Reason::FolderNotListed,
};

// Exactly 1 takes the singular, so zero reads as many.
std::string Count(uint64_t count, std::string_view one, std::string_view many) {
  return GroupedCount(count) + " " + std::string(count == 1 ? one : many);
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
    case Reason::NoModelData:
      return std::string(one ? "has" : "have") + " no model-data section";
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

// Finds the group by reason and code, or appends it. The detail is not compared: the first one
// given for a failed load's code stands for the whole group. The reference holds only until
// another group is added, since groups_ is a vector.
ScanSummary::Group& ScanSummary::GroupOf(Reason reason, int32_t code, std::string_view detail) {
  for (Group& group : groups_) {
    if (group.Why == reason && group.Code == code) return group;
  }
  Group& group = groups_.emplace_back();
  group.Why = reason;
  group.Code = code;
  if (reason == Reason::FailedToLoad) group.Detail = std::string(detail);
  return group;
}

void ScanSummary::PassedOver(Reason reason, std::string_view path, std::string_view detail,
                             int32_t code) {
  Group& group = GroupOf(reason, code, detail);
  ++group.Count;
  // The count has already risen, so paths beyond the third still show in the total: five paths
  // give three names and "and 2 more".
  if (group.Shown.size() >= kPathsShown) return;
  std::string shown = "\"" + platform::PrintableName(path) + "\"";
  // A failed load's detail belongs to the group and stands once in its line; other details can
  // differ from path to path.
  if (!detail.empty() && reason != Reason::FailedToLoad) {
    shown += " (" + platform::PrintableName(detail) + ")";
  }
  group.Shown.push_back(std::move(shown));
}

ScanSummary::PassOver ScanSummary::Classify(const TNewBGL& bgl, int32_t result) {
  switch (result) {
    case kBglOk:
      return {Reason::NoModelData, 0, {}};
    case kBglTooLarge:
      return {Reason::TooLarge, 0, {}};
    case kBglBadMarker:
      // Tested before the marker: with an open error set, the result is put down to opening,
      // whatever Marker holds.
      if (!bgl.OpenError.empty()) return {Reason::CannotOpen, 0, bgl.OpenError};
      return {bgl.Marker == kBglOlderMarker ? Reason::OlderFormat : Reason::OtherFormat, 0, {}};
    default:
      // The result doubles as the group code, so each distinct result gets its own line.
      return {Reason::FailedToLoad, result, BglResultText(result)};
  }
}

void ScanSummary::WriteLines(const std::function<void(std::string_view)>& line) const {
  line(" " + Count(filesMet_, "BGL file", "BGL files") + " met, " +
       Count(filesReported_, "library file", "library files") + " reported with " +
       Count(models_, "model", "models") + "; texture references: " + GroupedCount(texturesFound_) +
       " found, " + GroupedCount(texturesMissing_) + " missing.");
  // Derived from the file counters, so unlisted folders do not add to it. The min keeps the
  // unsigned subtraction from wrapping: 3 met and 5 reported give 0.
  const uint64_t passedOver = filesMet_ - std::min(filesMet_, filesReported_);
  if (passedOver > 0) line(" Passed over: " + Count(passedOver, "file", "files") + ".");
  for (const Reason reason : kReasonOrder) {
    for (const Group& group : groups_) {
      if (group.Why != reason) continue;
      std::string text = "   " +
                         (IsFolderReason(reason) ? Count(group.Count, "folder", "folders")
                                                 : GroupedCount(group.Count)) +
                         " " + GroupText(reason, group.Count, group.Detail) + ": ";
      for (size_t i = 0; i < group.Shown.size(); ++i) {
        if (i > 0) text += ", ";
        text += group.Shown[i];
      }
      if (group.Count > group.Shown.size()) {
        text += " and " + GroupedCount(group.Count - group.Shown.size()) + " more";
      }
      line(text);
    }
  }
}

}  // namespace tarnwick
