#pragma once
// Loads for the reader's tests: whole files from bytes in memory, and single records made at an
// offset of a byte image as the group loops make them. Header-only, for the test binaries that
// link the reader.
//
//   Loaded loaded = LoadGroups(fixture::kTypeMarkers, {fixture::RecordGroup({...})});
//   EXPECT_EQ(loaded.result, kBglOk);
//   EXPECT_EQ(loaded.Items(), 1u);
//
//   auto airport = RecordAt<TAirportBGLItem>(fixture::AirportRecord({}).Bytes());

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bgl/allowance.h"
#include "bgl/bgl_file.h"
#include "bgl/image.h"
#include "bgl/item.h"
#include "bgl/namelist.h"
#include "tests/support/bgl_builder.h"
#include "tests/support/record_bytes.h"
#include "tests/support/recording_notifier.h"

namespace tarnwick::test_support {

inline constexpr TBGLSectionKinds kEveryKind{TBGLSectionKind::AnySection};

// The tests that spend a load's allowance do it with a floor of 1 MiB instead of a file's 256 MiB:
// the same bound, reached at a fraction of the cost.
inline constexpr int64_t kSmallFloor = int64_t{1} << 20;

// ---- Whole files -------------------------------------------------------------------------------

// A file loaded from memory, with the notices the load showed.
struct Loaded {
  int32_t result = 1;
  std::unique_ptr<TNewBGL> bgl;
  std::vector<std::string> notices;
  size_t fileSize = 0;

  const TNewBGLSection& Section(size_t section = 0) const { return *bgl->Sections.at(section); }
  const TBGLGroup& Group(size_t group = 0, size_t section = 0) const {
    return *Section(section).Groups.at(group);
  }
  size_t Items(size_t group = 0, size_t section = 0) const {
    return Group(group, section).Items.size();
  }
  size_t AllGroups() const {
    size_t count = 0;
    for (const auto& section : bgl->Sections) count += section->Groups.size();
    return count;
  }
  size_t AllItems() const {
    size_t count = 0;
    for (const auto& section : bgl->Sections) {
      for (const auto& group : section->Groups) count += group->Items.size();
    }
    return count;
  }
};

// bytes as the content of a file named fileName. floor is the allowance's fixed part
// (kSmallFloor for tests that spend the allowance).
inline Loaded LoadBytes(std::vector<uint8_t> bytes, TBGLSectionKinds kinds = kEveryKind,
                        int64_t floor = allowance::kFloor,
                        const std::string& fileName = "test.bgl") {
  fixture::RecordingNotifier notifier;
  Loaded loaded;
  loaded.fileSize = bytes.size();
  loaded.bgl =
      std::make_unique<TNewBGL>(fileName, std::move(bytes), loaded.result, kinds, notifier, floor);
  loaded.notices = std::move(notifier.Notices);
  return loaded;
}

// bytes loaded with those options (their notifier replaced by one that records).
inline Loaded LoadWith(std::vector<uint8_t> bytes, TBGLSectionKinds kinds, LoadOptions options) {
  fixture::RecordingNotifier notifier;
  options.Notifier = &notifier;
  Loaded loaded;
  loaded.fileSize = bytes.size();
  loaded.bgl =
      std::make_unique<TNewBGL>("test.bgl", std::move(bytes), loaded.result, kinds, options);
  loaded.notices = std::move(notifier.Notices);
  return loaded;
}

// bytes as the earlier reading (kEarlierReading) loads them.
inline Loaded LoadEarlier(std::vector<uint8_t> bytes, TBGLSectionKinds kinds = kEveryKind) {
  LoadOptions options;
  options.Reading = kEarlierReading;
  return LoadWith(std::move(bytes), kinds, options);
}

inline Loaded LoadLayout(const fixture::BglLayout& layout, TBGLSectionKinds kinds = kEveryKind,
                         int64_t floor = allowance::kFloor) {
  return LoadBytes(fixture::BuildBgl(layout), kinds, floor);
}

// A file of one section of that type code with those groups, every kind requested.
inline Loaded LoadGroups(uint32_t typeCode, std::vector<fixture::GroupLayout> groups,
                         int64_t floor = allowance::kFloor) {
  fixture::BglLayout layout;
  layout.Sections.push_back(fixture::Section(typeCode, std::move(groups)));
  return LoadLayout(layout, kEveryKind, floor);
}

// ---- Single records ----------------------------------------------------------------------------

// A record made from a byte image, with the image (its position where the creation left it) and
// the creation's result.
template <class T>
struct Made {
  BglImage file;
  int32_t result = 0;
  std::unique_ptr<T> record;
};

// A T made from position at of bytes with the given header values, as a group loop makes a record
// behind its header. result is the maker's preset, which only a Model record reads (its group's
// data offset); nesting is 0 for a group's records.
template <class T>
Made<T> MakeAt(std::vector<uint8_t> bytes, int64_t at, uint16_t id, int32_t size,
               int32_t result = 0, int nesting = 0) {
  Made<T> made{BglImage(std::move(bytes)), result, nullptr};
  made.file.Seek(at, SeekFrom::Begin);
  made.record = TNewBGLItem::Make<T>(made.file, id, size, made.result, nesting);
  return made;
}

// The record whose 6-byte header (ID, signed 32-bit size) lies at at: made from the position
// behind the header with the header's ID, and with its size unless size is given (a name list's
// size is its group's).
template <class T>
Made<T> RecordAt(std::vector<uint8_t> bytes, size_t at = 0, std::optional<int32_t> size = {}) {
  const uint16_t id = LoadU16(bytes, static_cast<int64_t>(at));
  const int32_t declared = LoadI32(bytes, static_cast<int64_t>(at + 2));
  return MakeAt<T>(std::move(bytes), static_cast<int64_t>(at + 6), id, size.value_or(declared));
}

// The record that the builder wrote, its header at offset 0.
template <class T>
Made<T> RecordAt(const fixture::RecordBytes& record) {
  return RecordAt<T>(record.Bytes());
}

// A name-list record as its group loop makes it, whatever size its header declares: its size is
// the group's, here every byte from at to the end.
inline Made<TNamelistBGLItem> NameListAt(std::vector<uint8_t> bytes, size_t at = 0) {
  const auto groupSize = static_cast<int32_t>(bytes.size() - at);
  return RecordAt<TNamelistBGLItem>(std::move(bytes), at, groupSize);
}

// The record of RecordAt, which must be made without failure.
template <class T>
std::unique_ptr<T> ReadRecord(std::vector<uint8_t> bytes, size_t at = 0,
                              std::optional<int32_t> size = {}) {
  Made<T> made = RecordAt<T>(std::move(bytes), at, size);
  EXPECT_EQ(made.result, 0) << "record at " << at;
  return std::move(made.record);
}

// A record's fixed part or a model's names as a plain vector, to compare with an expected one.
template <class T, class Allocator>
std::vector<T> Plain(const std::vector<T, Allocator>& list) {
  return {list.begin(), list.end()};
}

// The IDs of a record's children, in order.
inline std::vector<uint16_t> ChildIds(const TNewBGLItem& record) {
  std::vector<uint16_t> ids;
  for (const auto& child : record.Children) ids.push_back(child->ID);
  return ids;
}

}  // namespace tarnwick::test_support
