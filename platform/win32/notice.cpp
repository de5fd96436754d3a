/*
 * Shows a notice in a message box, which holds the calling thread until the user closes it.
 */
#include <string>

#include "platform/notice.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

class MessageBoxNotifier : public Notifier {
 public:
  void Notify(std::string_view text) override {
    // MessageBoxA needs a terminating NUL, which a view lacks.
    const std::string message(text);
    MessageBoxA(nullptr, message.c_str(), "Tarnwick", MB_OK | MB_ICONINFORMATION);
  }
};

}  // namespace

Notifier& HostNotifier() {
  static MessageBoxNotifier notifier;  // stateless
  return notifier;
}

}  // namespace tarnwick::platform
