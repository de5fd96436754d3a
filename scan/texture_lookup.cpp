#include "scan/texture_lookup.h"

#include <utility>

#include "platform/names.h"

namespace tarnwick {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

TextureLookup::TextureLookup() : TextureLookup(std::make_shared<platform::PresenceService>()) {}

TextureLookup::TextureLookup(std::shared_ptr<platform::PresenceService> presence, Keep keep)
    : presence_(std::move(presence)), keep_(keep) {}

void TextureLookup::StartEpochsWhenFoldersChange(uint64_t localSerial, uint64_t globalSerial) {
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

TextureLookup::Answer TextureLookup::Look(std::string_view texture,
                                          const platform::PresenceFolder& local,
                                          const platform::PresenceFolder& global) {
  StartEpochsWhenFoldersChange(local.Serial(), global.Serial());
  // Most names recur: one lookup by spelling serves both presence tests.
  Answer answer;
  PresenceAnswer& state = answers_.Find(texture, answer.FirstMet);
  if (answer.FirstMet) state.Plain = IsPlainFileName(texture);
  // The name comes from the file: one that could steer the lookup elsewhere is never looked up.
  if (!state.Plain) return answer;
  const bool askLocal = state.LocalEpoch != localEpoch_;
  const bool askGlobal = state.GlobalEpoch != globalEpoch_;
  if (askLocal || (!state.FoundLocally && askGlobal)) {
    // One buffer for every lookup: no allocation per presence test.
    hostName_.clear();
    platform::AppendHostFileName(hostName_, texture);
  }
  if (askLocal) {
    state.FoundLocally = local.HoldsFile(hostName_);
    state.LocalEpoch = localEpoch_;
  }
  if (!state.FoundLocally && state.GlobalEpoch != globalEpoch_) {
    state.FoundGlobally = global.HoldsFile(hostName_);
    state.GlobalEpoch = globalEpoch_;
  }
  answer.Found = state.FoundLocally || state.FoundGlobally;
  return answer;
}

const platform::PresenceFolder& TextureLookup::Hold(
    std::shared_ptr<const platform::PresenceFolder>& held, const std::string& path) {
  if (!held || held->Path() != path) {
    held.reset();  // its listing goes before the next one is read
    held = presence_->Folder(path);
  }
  return *held;
}

TextureLookup::Answer TextureLookup::Look(std::string_view texture, const std::string& localFolder,
                                          const std::string& globalFolder) {
  const platform::PresenceFolder& local = Hold(localHeld_, localFolder);
  return Look(texture, local, Hold(globalHeld_, globalFolder));
}

void TextureLookup::Clear() {
  answers_.Clear();
  localHeld_.reset();
  globalHeld_.reset();
  localSerial_ = 0;
  globalSerial_ = 0;
}

}  // namespace tarnwick
