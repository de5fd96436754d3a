#include "platform/report_set.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dir.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/lock_text.h"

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

// The folder part of a path, with its separator; empty for a name in the current folder.
std::string FolderOf(const std::string& path) {
  const std::string_view separators = kPathSeparator[0] == '/' ? "/" : "\\/";
  const size_t last = path.find_last_of(separators);
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// A folder part (FolderOf) as a message names it.
std::string ShownFolder(const std::string& folder) {
  if (folder.empty()) return CurrentFolder();
  return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

std::string_view BaseName(std::string_view path) {
  return path.substr(FolderOf(std::string(path)).size());
}

// The stem (up to the last '.') and the extension (from it) of a file name.
std::pair<std::string_view, std::string_view> StemAndExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

// "tarnwick.journal" beside "tarnwick.csv".
std::string JournalOf(const std::string& first) {
  return FolderOf(first) + std::string(StemAndExtension(BaseName(first)).first) + ".journal";
}

// Two runs never share a name: the process number tells them apart.
std::vector<std::string> Suffixed(const std::vector<std::string>& names, const char* suffix) {
  std::vector<std::string> suffixed;
  for (const std::string& name : names) suffixed.push_back(name + "." + ProcessTag() + suffix);
  return suffixed;
}

// ---- The journal --------------------------------------------------------------------------------

// One report of a set being put in place.
struct JournalEntry {
  bool Earlier = false;  // an earlier report stood at Name
  std::string Name;
  std::string Temporary;
  std::string Backup;
};

constexpr std::string_view kJournalTitle = "tarnwick report journal";
// Far beyond a journal of any number of reports.
constexpr int64_t kLongestJournal = int64_t{1} << 20;

// A title line, the number of reports, then per report four lines: "1" or "0" (an earlier one),
// the name, the temporary name and the backup name.
std::string JournalText(const std::vector<JournalEntry>& entries) {
  std::string text = std::string(kJournalTitle) + "\n" + std::to_string(entries.size()) + "\n";
  for (const JournalEntry& entry : entries) {
    text += std::string(entry.Earlier ? "1" : "0") + "\n" + entry.Name + "\n" + entry.Temporary +
            "\n" + entry.Backup + "\n";
  }
  return text;
}

bool ParseJournal(std::string_view text, std::vector<JournalEntry>& entries) {
  std::vector<std::string_view> lines;
  for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    lines.push_back(text.substr(0, end));
  }
  if (!text.empty() || lines.size() < 2 || lines[0] != kJournalTitle) return false;
  const std::string_view count = lines[1];
  if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != count.npos ||
      lines.size() != 2 + 4 * std::stoul(std::string(count))) {
    return false;
  }
  for (size_t at = 2; at < lines.size(); at += 4) {
    if (lines[at] != "0" && lines[at] != "1") return false;
    entries.push_back({lines[at] == "1", std::string(lines[at + 1]), std::string(lines[at + 2]),
                       std::string(lines[at + 3])});
  }
  return true;
}

bool ReadJournal(const std::string& path, std::vector<JournalEntry>& entries, std::string& error) {
  std::unique_ptr<InputFile> file;
  if (!InputFile::Open(path, file, error)) return false;
  const int64_t length = file->Seek(0, SeekOrigin::End);
  if (length < 0 || length > kLongestJournal || file->Seek(0, SeekOrigin::Begin) != 0) {
    error = "it is not a journal of this program";
    return false;
  }
  std::string text(static_cast<size_t>(length), '\0');
  if (file->Read(text.data(), length) != length) {
    error = "it cannot be read whole";
    return false;
  }
  if (!ParseJournal(text, entries)) {
    error = "it is not a journal of this program";
    return false;
  }
  return true;
}

bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  std::unique_ptr<ByteSink> sink;
  if (!CreateNewFileSink(path, sink, error)) return false;
  if (sink->Write(text.data(), text.size()) && sink->Close()) return true;
  error = sink->Error();
  return false;
}

bool RemoveWhole(const std::string& path, std::string& error) {
  RemoveFile(path);
  if (!PathExists(path)) return true;
  error = "it cannot be removed";
  return false;
}

// Puts back the earlier set of a journal, wherever the set's steps were broken off: an earlier
// report comes back from its backup (a second name of it, or the file itself), a new report
// without an earlier one goes, and the temporary files go. Each step may be done again, so a run
// broken off here is finished by the next.
bool PutBack(const std::vector<JournalEntry>& entries, std::string& error) {
  for (const JournalEntry& entry : entries) {
    if (entry.Earlier) {
      if (PathExists(entry.Backup)) {
        if (!RenameOver(entry.Backup, entry.Name, error)) return false;
        RemoveFile(entry.Backup);  // still there where both were names of one file
      }
    } else if (!PathExists(entry.Temporary)) {
      RemoveFile(entry.Name);  // the new report took the name
    }
    RemoveFile(entry.Temporary);
  }
  return true;
}

// What an earlier run left half in place goes back to the earlier set.
void RecoverJournal(const std::string& journal) {
  if (!PathExists(journal)) return;
  std::vector<JournalEntry> entries;
  std::string error;
  if (!ReadJournal(journal, entries, error)) {
    throw FatalError("cannot read " + journal + ", left by a run that was putting its reports in " +
                     "place: " + error);
  }
  if (!PutBack(entries, error) || !RemoveWhole(journal, error)) {
    throw FatalError("cannot put back the reports that a run broken off left in " +
                     ShownFolder(FolderOf(journal)) + ": " + error);
  }
}

// ---- Files earlier runs left --------------------------------------------------------------------

// text is a number followed by suffix.
bool NumberThen(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// name is "BEFORE.DIGITS" + suffix for a BEFORE that before accepts.
template <class Before>
bool Numbered(std::string_view name, std::string_view suffix, Before&& before) {
  if (!name.ends_with(suffix)) return false;
  const size_t dot = name.substr(0, name.size() - suffix.size()).rfind('.');
  return dot != std::string_view::npos && NumberThen(name.substr(dot + 1), suffix) &&
         before(name.substr(0, dot));
}

bool LeftByAnEarlierRun(std::string_view entry, const std::vector<std::string>& names,
                        std::string_view journal) {
  const auto [stem, extension] = StemAndExtension(BaseName(names.front()));
  const auto report = [stem = stem, extension = extension](std::string_view before) {
    return before.size() >= stem.size() + extension.size() && before.starts_with(stem) &&
           before.ends_with(extension);
  };
  const auto given = [&names](std::string_view before) {
    for (const std::string& name : names) {
      if (before == BaseName(name)) return true;
    }
    return false;
  };
  if (Numbered(entry, ".tmp", report) || Numbered(entry, ".tmp", given)) return true;
  if (Numbered(entry, ".tmp", [journal](std::string_view before) { return before == journal; })) {
    return true;
  }
  return Numbered(entry, ".bak", given);
}

void RemoveLeftovers(const std::vector<std::string>& names) {
  const std::string folder = FolderOf(names.front());
  const std::string journal(BaseName(JournalOf(names.front())));
  std::unique_ptr<DirEnumeration> entries =
      DirEnumeration::Open(folder + "*", AttrReadOnly | AttrHidden | AttrSystem | AttrArchive);
  if (!entries) return;
  for (DirEntry entry; entries->Next(entry);) {
    if (LeftByAnEarlierRun(entry.Name, names, journal)) RemoveFile(folder + entry.Name);
  }
}

}  // namespace

ReportSet::ReportSet(std::vector<std::string> names)
    : names_(std::move(names)),
      temporary_(Suffixed(names_, ".tmp")),
      backup_(Suffixed(names_, ".bak")),
      journal_(names_.empty() ? std::string() : JournalOf(names_.front())),
      created_(names_.size(), false),
      placed_(names_.size(), false),
      written_(names_.size(), 0),
      cleanup_(temporary_) {
  if (!journal_.empty()) RecoverJournal(journal_);
  Checked(names_);
}

// A report's sink that counts its bytes and, once its report is written and closed, tells the set
// (Closed), which has the host begin writing a large one out on a thread of its own while the run
// goes on with the next report.
class ReportSet::WritingOut : public ByteSink {
 public:
  WritingOut(std::unique_ptr<ByteSink> sink, ReportSet& set, size_t index)
      : sink_(std::move(sink)), set_(set), index_(index) {}
  bool Write(const char* bytes, size_t count) override {
    bytes_ += count;
    return sink_->Write(bytes, count);
  }
  bool WriteGathered(std::span<const std::string_view> pieces) override {
    for (const std::string_view piece : pieces) bytes_ += piece.size();
    return sink_->WriteGathered(pieces);
  }
  bool Close() override {
    if (!sink_->Close()) return false;
    set_.Closed(index_, bytes_);
    return true;
  }
  std::string Error() const override { return sink_->Error(); }

 private:
  std::unique_ptr<ByteSink> sink_;
  ReportSet& set_;
  size_t index_;
  uint64_t bytes_ = 0;
};

namespace {
// From this size a report is written out, and the backup of the one it replaces removed, on a
// thread of its own: below it the host does either in less time than a thread takes to start.
constexpr uint64_t kOnAThreadFrom = uint64_t{1} << 20;
}  // namespace

void ReportSet::Closed(size_t index, uint64_t bytes) {
  written_[index] = bytes;
  if (bytes < kOnAThreadFrom) return;  // the rename writes it out, as ever
  try {
    writingOut_.emplace_back([path = temporary_[index]] { platform::StartWritingOut(path); });
  } catch (const std::system_error&) {
    // Without a thread the rename writes it out, as ever.
  }
}

void ReportSet::JoinWritingOut() {
  for (std::thread& thread : writingOut_) thread.join();
  writingOut_.clear();
}

ReportSet::~ReportSet() {
  JoinWritingOut();
  for (size_t i = 0; i < temporary_.size(); ++i) {
    if (!placed_[i]) RemoveFile(temporary_[i]);
  }
}

TextFile ReportSet::Create(size_t index) {
  std::string error;
  std::unique_ptr<ByteSink> sink;
  if (!CreateNewFileSink(temporary_.at(index), sink, error)) {
    const std::string folder = FolderOf(names_[index]);
    if (FolderTakesNoFiles(folder)) {
      throw FatalError("cannot create " + std::string(BaseName(names_[index])) + " in " +
                       ShownFolder(folder) + ": " + error + "; " +
                       std::string(kWritableFolderAdvice));
    }
    CannotCreate(names_[index], error);
  }
  created_[index] = true;
  return TextFile(std::make_unique<WritingOut>(std::move(sink), *this, index), names_[index]);
}

void ReportSet::PutInPlace(const StepHook& beforeStep) {
  JoinWritingOut();
  // What took a name during the run (a folder, a link) is found before any report moves.
  Checked(names_);
  const InterruptCleanup::Hold held;
  std::vector<JournalEntry> entries;
  std::vector<size_t> indexes;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!created_[i]) continue;
    entries.push_back({PathExists(names_[i]), names_[i], temporary_[i], backup_[i]});
    indexes.push_back(i);
  }
  if (entries.empty()) return;
  size_t step = 0;
  std::string error;
  const auto allowed = [&] {
    const bool go = !beforeStep || beforeStep(step);
    ++step;
    if (!go) error = "the step was refused";
    return go;
  };
  // The earlier set back, and the error that named report's step met.
  const auto fail = [&](const std::string& name) {
    std::string notBack;
    if (!PutBack(entries, notBack) || !RemoveWhole(journal_, notBack)) {
      throw FatalError("cannot create " + name + ": " + error +
                       "; the earlier reports could not all be put back (" + notBack +
                       "): the next run in this folder puts them back");
    }
    CannotCreate(name, error);
  };

  const std::string journalTemporary = journal_ + "." + ProcessTag() + ".tmp";
  if (!allowed() || !WriteWhole(journalTemporary, JournalText(entries), error) || !allowed() ||
      !RenameOver(journalTemporary, journal_, error)) {
    RemoveFile(journalTemporary);
    CannotCreate(journal_, error);
  }
  for (size_t e = 0; e < entries.size(); ++e) {
    const JournalEntry& entry = entries[e];
    if (entry.Earlier && (!allowed() || !KeepAside(entry.Name, entry.Backup, error))) {
      fail(entry.Name);
    }
    if (!allowed() ||
        !PlaceOver(entry.Temporary, entry.Name, entry.Earlier ? entry.Backup : "", error)) {
      fail(entry.Name);
    }
    placed_[indexes[e]] = true;
  }
  // The moment the new set is in place.
  if (!allowed() || !RemoveWhole(journal_, error)) fail(entries.back().Name);
  // The backups go, those of large reports each on a thread of its own where the host starts one:
  // removing a large file that the host still holds in its cache takes a while, and none need
  // wait for another. A report's backup is taken to be about as large as the report.
  std::vector<std::thread> removals;
  for (size_t e = 0; e < entries.size(); ++e) {
    const JournalEntry& entry = entries[e];
    if (!entry.Earlier || !allowed()) continue;
    if (written_[indexes[e]] >= kOnAThreadFrom) {
      try {
        removals.emplace_back([backup = entry.Backup] { RemoveFile(backup); });
        continue;
      } catch (const std::system_error&) {
        // Without a thread it goes here.
      }
    }
    RemoveFile(entry.Backup);
  }
  for (std::thread& removal : removals) removal.join();
}

FolderLock LockReportFolder() {
  FolderLock lock = FolderLock::Take(".");
  if (lock.Outcome() == FolderLock::State::Busy || lock.Outcome() == FolderLock::State::Refused) {
    throw FatalError(lock.Text());
  }
  return lock;
}

void RecoverReportSet(const std::vector<std::string>& names, const FolderLock& lock) {
  if (names.empty()) return;
  RecoverJournal(JournalOf(names.front()));
  if (lock.Outcome() == FolderLock::State::Held) RemoveLeftovers(names);
}

}  // namespace tarnwick::platform
