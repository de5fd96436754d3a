#pragma once
// An information notice for the user: a modal message box with one OK button on Windows, a line on
// the standard error stream elsewhere. Behind an interface so that tests can see the notices.

#include <string_view>

namespace tarnwick::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void Notify(std::string_view text) = 0;
};

// The host's notifier; stateless.
Notifier& HostNotifier();

}  // namespace tarnwick::platform
