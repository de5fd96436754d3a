#include "scan/texture_lookup.h"

#include "platform/names.h"

namespace tarnwick {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

void TextureLookup::Follow(const std::string& localFolder, const std::string& globalFolder) {
  if (localEpoch_ == 0 || localFolder != localFolderSeen_) {
    localFolderSeen_ = localFolder;
    ++localEpoch_;
    answers_.ForgetNear();
  }
  if (globalEpoch_ == 0 || globalFolder != globalFolderSeen_) {
    globalFolderSeen_ = globalFolder;
    ++globalEpoch_;
  }
}

TextureLookup::Answer TextureLookup::Look(std::string_view texture, const std::string& localFolder,
                                          const std::string& globalFolder) {
  Follow(localFolder, globalFolder);
  // Most names recur: one lookup by spelling serves both presence tests.
  Answer answer;
  PresenceAnswer& state = answers_.Find(texture, answer.FirstMet);
  if (answer.FirstMet) state.Plain = IsPlainFileName(texture);
  // The name comes from the file: one that could steer the lookup elsewhere is never looked up.
  if (!state.Plain) return answer;
  if (state.LocalEpoch != localEpoch_) {
    state.FoundLocally = presence_.FileExists(LookupPath(localFolder, texture));
    state.LocalEpoch = localEpoch_;
  }
  if (!state.FoundLocally && state.GlobalEpoch != globalEpoch_) {
    state.FoundGlobally = presence_.FileExists(LookupPath(globalFolder, texture));
    state.GlobalEpoch = globalEpoch_;
  }
  answer.Found = state.FoundLocally || state.FoundGlobally;
  return answer;
}

const std::string& TextureLookup::LookupPath(const std::string& folder, std::string_view texture) {
  // One buffer for every lookup: no allocation per presence test.
  lookupPath_.assign(folder);
  platform::AppendHostFileName(lookupPath_, texture);
  return lookupPath_;
}

void TextureLookup::Clear() {
  answers_.Clear();
}

}  // namespace tarnwick
