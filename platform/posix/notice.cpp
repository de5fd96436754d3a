#include "platform/notice.h"
#include "platform/console.h"

namespace tarnwick::platform {

namespace {
// No message box on POSIX: the notice is a line on the standard error stream.
class StandardErrorNotifier : public Notifier {
 public:
  void Notify(std::string_view text) override { ErrorWriteLine(text); }
};
}  // namespace

Notifier& HostNotifier() {
  static StandardErrorNotifier notifier;  // stateless
  return notifier;
}

}  // namespace tarnwick::platform
