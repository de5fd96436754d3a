#pragma once
// The user's decimal separator, read from the locale settings. Called once, at program start.

namespace tarnwick::platform {

// Windows: GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL). POSIX: setlocale(LC_ALL, "")
// then the first byte of localeconv()->decimal_point. '.' when nothing can be read.
char ReadDecimalSeparator();

}  // namespace tarnwick::platform
