#include "platform/report_set.h"

#include <utility>

#include "platform/fatal.h"

namespace tarnwick::platform {

namespace {

[[noreturn]] void CannotCreate(const std::string& name, const std::string& why) {
  throw FatalError("cannot create " + name + ": " + why);
}

std::vector<std::string> Checked(std::vector<std::string> names) {
  for (const std::string& name : names) {
    if (std::string why; !CanReplace(name, why)) CannotCreate(name, why);
  }
  return names;
}

// Two runs never share a name: the process number tells them apart.
std::vector<std::string> TemporaryNames(const std::vector<std::string>& names) {
  std::vector<std::string> temporary;
  const std::string suffix = "." + ProcessTag() + ".tmp";
  for (const std::string& name : names) temporary.push_back(name + suffix);
  return temporary;
}

}  // namespace

ReportSet::ReportSet(std::vector<std::string> names)
    : names_(Checked(std::move(names))),
      temporary_(TemporaryNames(names_)),
      placed_(names_.size(), false),
      cleanup_(temporary_) {}

ReportSet::~ReportSet() {
  for (size_t i = 0; i < temporary_.size(); ++i) {
    if (!placed_[i]) RemoveFile(temporary_[i]);
  }
}

TextFile ReportSet::Create(size_t index) {
  std::string error;
  std::unique_ptr<ByteSink> sink;
  if (!CreateNewFileSink(temporary_.at(index), sink, error)) CannotCreate(names_[index], error);
  return TextFile(std::move(sink), names_[index]);
}

void ReportSet::PutInPlace() {
  // What took a name during the run (a folder, a link) is found before any report moves.
  Checked(names_);
  const InterruptCleanup::Hold held;
  for (size_t i = 0; i < names_.size(); ++i) {
    std::string error;
    if (!RenameOver(temporary_[i], names_[i], error)) CannotCreate(names_[i], error);
    placed_[i] = true;
  }
}

FolderLock LockReportFolder() {
  FolderLock lock = FolderLock::Take(".");
  if (lock.Outcome() == FolderLock::State::Busy || lock.Outcome() == FolderLock::State::Refused) {
    throw FatalError(lock.Text());
  }
  return lock;
}

}  // namespace tarnwick::platform
