#pragma once
// Section kinds and sets of them.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/ascii.h"

namespace tarnwick {

enum class TBGLSectionKind : uint8_t {
  Airport,
  VOR,
  NDB,
  Markers,
  Boundary,
  Waypoint,
  Geopol,
  Scenery,
  Namelist,
  Model,
  AddApt,
  Exclusion,
  AnySection,
};

// Bit k for kind k; {AnySection} alone (4096) stands for every section.
struct TBGLSectionKinds {
  uint16_t Bits = 0;

  constexpr TBGLSectionKinds() = default;
  constexpr explicit TBGLSectionKinds(uint16_t bits) : Bits(bits) {}
  constexpr TBGLSectionKinds(std::initializer_list<TBGLSectionKind> kinds) {
    for (TBGLSectionKind kind : kinds) Add(kind);
  }
  static constexpr uint16_t Bit(TBGLSectionKind kind) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(kind));
  }
  constexpr bool Contains(TBGLSectionKind kind) const { return (Bits & Bit(kind)) != 0; }
  constexpr void Add(TBGLSectionKind kind) { Bits = static_cast<uint16_t>(Bits | Bit(kind)); }
  constexpr bool operator==(const TBGLSectionKinds&) const = default;
};

// Kind names in kind order, so that a name's index is its kind.
inline constexpr std::array<std::string_view, 13> kKindNames = {
    "Airport", "VOR",      "NDB",   "Markers", "Boundary",  "Waypoint",   "Geopol",
    "Scenery", "Namelist", "Model", "AddApt",  "Exclusion", "AnySection",
};

constexpr std::string_view KindName(TBGLSectionKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

// The kind of a name, without regard to ASCII letter case.
constexpr std::optional<TBGLSectionKind> KindOfName(std::string_view name) {
  for (size_t k = 0; k < kKindNames.size(); ++k) {
    if (platform::EqualsIgnoringAsciiCase(name, kKindNames[k])) {
      return static_cast<TBGLSectionKind>(k);
    }
  }
  return std::nullopt;
}

}  // namespace tarnwick
