/*
 * Tells whether a texture is present from one record per spelling, and asks a folder only when the
 * record's epoch for it is behind. A lookup first turns changed folder serials into new epochs,
 * then finds the spelling's record and asks the local folder before the global one. A glTF image
 * goes to its package first, whose answer is not recorded. The records and the host name buffer
 * are shared by all calls and have no lock.
 */
#include "scan/texture_lookup.h"

#include "platform/names.h"

namespace tarnwick {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

void TextureLookup::StartEpochsWhenFoldersChange(uint64_t localSerial, uint64_t globalSerial) {
  // Only the previous serial is compared, so a return to an earlier folder counts as a change too:
  // serials 1, 2, 1 give epochs 1, 2, 3, and the answers of the first visit are asked anew.
  if (localSerial != localSerial_) {
    localSerial_ = localSerial;
    ++localEpoch_;
    if (keep_ == Keep::ForTheArea) {
      answers_.Forget();  // new records: both presence tests are asked anew
    } else {
      answers_.ClearRecentSpellings();
    }
  }
  if (globalSerial != globalSerial_) {
    globalSerial_ = globalSerial;
    ++globalEpoch_;
  }
}

void TextureLookup::SetHostName(std::string_view texture) {
  // One buffer for every lookup: no allocation per presence test.
  hostName_.clear();
  platform::AppendHostFileName(hostName_, texture);
}

TextureLookup::Answer TextureLookup::Look(std::string_view texture,
                                          const platform::PresenceFolder& local,
                                          const platform::PresenceFolder& global) {
  StartEpochsWhenFoldersChange(local.Serial(), global.Serial());
  // Most names recur: one lookup by spelling serves both presence tests.
  Answer answer;
  PresenceAnswer& state = answers_.Find(texture, answer.FirstMet);
  if (answer.FirstMet) state.Plain = IsPlainFileName(texture);
  // The name comes from the file: one that could steer the lookup elsewhere is never looked up.
  if (state.Plain) AskFolders(texture, state, answer, local, global);
  return answer;
}

TextureLookup::Answer TextureLookup::LookInPackage(std::string_view uri, PackageTextures& package,
                                                   const platform::PresenceFolder& local,
                                                   const platform::PresenceFolder& global) {
  StartEpochsWhenFoldersChange(local.Serial(), global.Serial());
  Answer answer;
  PresenceAnswer& state = answers_.Find(uri, answer.FirstMet);
  if (answer.FirstMet) state.Plain = IsPlainFileName(uri);
  // Tested only after Plain is set: Look shares the record and would not set it later, as the
  // spelling is no longer new.
  if (!IsSafeUri(uri)) return answer;
  // The package changes with the file: its answers are not kept.
  const platform::PresenceFolder* unknownIn = nullptr;
  if (package.Holds(uri, unknownIn) == platform::Presence::Present) {
    answer.Found = true;
    return answer;
  }
  if (state.Plain) AskFolders(uri, state, answer, local, global);
  // A package that could not answer leaves a missing image undecided, so SameStem is withdrawn; a
  // folder already named in UnknownIn stays.
  if (!answer.Found && answer.UnknownIn == nullptr && unknownIn != nullptr) {
    answer.UnknownIn = unknownIn;
    answer.SameStem = false;
  }
  return answer;
}

void TextureLookup::AskFolders(std::string_view texture, PresenceAnswer& state, Answer& answer,
                               const platform::PresenceFolder& local,
                               const platform::PresenceFolder& global) {
  using platform::Presence;
  const bool askLocal = state.LocalEpoch != localEpoch_;
  const bool askGlobal = state.GlobalEpoch != globalEpoch_;
  if (askLocal || (!state.FoundLocally && askGlobal)) SetHostName(texture);
  // An answer a folder could not give is not kept, so the next lookup asks it again.
  bool foundLocally = state.FoundLocally;
  if (askLocal) {
    const Presence presence = local.Holds(hostName_);
    foundLocally = presence == Presence::Present;
    if (presence == Presence::Unknown) {
      answer.UnknownIn = &local;
    } else {
      state.FoundLocally = foundLocally;
      state.LocalEpoch = localEpoch_;
    }
  }
  bool foundGlobally = state.FoundGlobally;
  // A texture found locally leaves GlobalEpoch behind, so the global folder is asked once a later
  // local folder lacks it. An unknown local answer counts as not found here, and the global folder
  // can still settle it.
  if (!foundLocally && askGlobal) {
    const Presence presence = global.Holds(hostName_);
    foundGlobally = presence == Presence::Present;
    if (presence == Presence::Unknown) {
      if (answer.UnknownIn == nullptr) answer.UnknownIn = &global;
    } else {
      state.FoundGlobally = foundGlobally;
      state.GlobalEpoch = globalEpoch_;
    }
  }
  answer.Found = foundLocally || foundGlobally;
  if (answer.Found) {
    answer.UnknownIn = nullptr;  // found where it could be asked
    return;
  }
  if (answer.UnknownIn != nullptr) return;
  // Reached only when both folders are known to lack the texture. The result joins both folders,
  // so a new epoch of either one makes it stale.
  if (state.StemLocalEpoch != localEpoch_ || state.StemGlobalEpoch != globalEpoch_) {
    SetHostName(texture);
    state.SameStem = !local.SameStem(hostName_).empty() || !global.SameStem(hostName_).empty();
    state.StemLocalEpoch = localEpoch_;
    state.StemGlobalEpoch = globalEpoch_;
  }
  answer.SameStem = state.SameStem;
}

std::string TextureLookup::SameStemFile(std::string_view texture,
                                        const platform::PresenceFolder& local,
                                        const platform::PresenceFolder& global) {
  SetHostName(texture);
  // The local folder's file wins when both folders have one of this stem.
  std::string file = local.SameStem(hostName_);
  return file.empty() ? global.SameStem(hostName_) : file;
}

void TextureLookup::Clear() {
  answers_.Clear();
  // No folder has serial 0, so the next lookup starts new epochs even for the same folders; the
  // epochs themselves count on.
  localSerial_ = 0;
  globalSerial_ = 0;
}

}  // namespace tarnwick
