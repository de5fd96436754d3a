#include "platform/name_case.h"

#include <optional>

#include "platform/utf8.h"
#include "platform/win_case.h"

namespace tarnwick::platform {

namespace {
constexpr char kNotUtf8 = '\xFF';
}  // namespace

std::string FoldedName(std::string_view name) {
  std::optional<std::u16string> units = Utf16FromUtf8(name);
  if (!units) return kNotUtf8 + std::string(name);
  for (char16_t& unit : *units) unit = WindowsUpcase(unit);
  return Utf8FromUtf16(*units);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a == b || FoldedName(a) == FoldedName(b);
}

int CompareListingOrder(std::string_view a, std::string_view b) {
  const int order = CompareUpcased(Utf16FromUtf8Replacing(a), Utf16FromUtf8Replacing(b));
  if (order != 0) return order;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace tarnwick::platform
