#pragma once
// A Notifier that keeps every notice instead of showing it; tests use it in place of the host's.

#include <string>
#include <string_view>
#include <vector>

#include "platform/notice.h"

namespace tarnwick::fixture {

class RecordingNotifier : public platform::Notifier {
 public:
  void Notify(std::string_view text) override { Notices.emplace_back(text); }
  std::vector<std::string> Notices;
};

}  // namespace tarnwick::fixture
