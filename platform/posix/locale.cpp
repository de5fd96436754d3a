#include <clocale>
#include <string>

#include "platform/locale.h"

namespace tarnwick::platform {

// The process locale is put back afterwards, so that no other code's number formatting or
// parsing changes with the user's settings.
char ReadDecimalSeparator() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string previous = current ? current : "C";
  char separator = '.';
  if (std::setlocale(LC_ALL, "")) {
    const std::lconv* conventions = std::localeconv();
    if (conventions && conventions->decimal_point && conventions->decimal_point[0]) {
      separator = conventions->decimal_point[0];
    }
  }
  std::setlocale(LC_ALL, previous.c_str());
  return separator;
}

}  // namespace tarnwick::platform
