#pragma once
// The vtable slot of a virtual operation, so that tests can hold the slot order of the record and
// walk classes. Every compiler of the project (g++, clang, mingw-w64) follows the Itanium C++ ABI,
// where a pointer to a virtual member function holds 1 + the slot's byte offset in the vtable.

#include <cstddef>
#include <cstring>

namespace tarnwick::test_support {

template <class MemberFunction>
std::ptrdiff_t VirtualSlot(MemberFunction operation) {
  struct {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof(operation) == sizeof(raw), "not an Itanium C++ ABI member pointer");
  std::memcpy(&raw, &operation, sizeof raw);
  return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

}  // namespace tarnwick::test_support
