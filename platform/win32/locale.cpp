/*
 * Gives the first byte of the user's decimal separator, or "." when the system supplies none.
 */
#include "platform/locale.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

char ReadDecimalSeparator() {
  char separator[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) <= 0 ||
      separator[0] == '\0') {
    return '.';
  }
  return separator[0];
}

}  // namespace tarnwick::platform
