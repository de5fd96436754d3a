#include "scan/texture_lookup.h"

#include "platform/names.h"

namespace tarnwick {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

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
  if (!state.FoundLocally && askGlobal) {
    state.FoundGlobally = global.HoldsFile(hostName_);
    state.GlobalEpoch = globalEpoch_;
  }
  answer.Found = state.FoundLocally || state.FoundGlobally;
  return answer;
}

void TextureLookup::Clear() {
  answers_.Clear();
  localSerial_ = 0;
  globalSerial_ = 0;
}

}  // namespace tarnwick
