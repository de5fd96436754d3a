#pragma once
// The record base class and its creation sequence.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "bgl/image.h"

namespace tarnwick {

namespace platform {
class TextFile;
}

class TNewBGLItem {
 protected:
  // Only TNewBGLItem can make a Passkey, so a record is made only through Make, which runs the
  // creation sequence right after construction.
  class Passkey {
    friend class TNewBGLItem;
    Passkey() = default;
  };

 public:
  // Deepest nesting of child records; a record deeper than this fails with kBglBadRecord.
  static constexpr int kMaxNesting = 64;

  // memory: where the record's own parts (its fixed part, a model's names) are allocated, the
  // record itself comes from there too (Make).
  TNewBGLItem(Passkey, uint16_t id, int32_t size, int nesting, std::pmr::memory_resource* memory);
  virtual ~TNewBGLItem() = default;
  TNewBGLItem(const TNewBGLItem&) = delete;
  TNewBGLItem& operator=(const TNewBGLItem&) = delete;

  // Constructs a T and runs the creation sequence: SetupData, ReadData and, when AllowsSubs is
  // set, ReadChildren. result holds the maker's preset on entry (read only by the Model class)
  // and the record's result on return. nesting is 0 for a group's records, parent's + 1 for a
  // child.
  // The record comes from the image's memory (BglImage::Memory): a load's records are released
  // with its file's arena in one step.
  template <class T>
  static std::unique_ptr<T> Make(BglImage& file, uint16_t id, int32_t size, int32_t& result,
                                 int nesting = 0) {
    // The one place a record is allocated; the owning pointer's delete hands it back (below).
    std::unique_ptr<T> record(new (file.Memory()) T(Passkey{}, id, size, nesting, file.Memory()));
    record->RunCreation(file, result);
    return record;
  }

  // A record's memory, from a memory resource, with a header that says which and how much, so
  // that a plain delete through the owning pointer gives it back there.
  static void* operator new(std::size_t size, std::pmr::memory_resource* memory);
  static void operator delete(void* record);
  static void operator delete(void* record, std::pmr::memory_resource*) { operator delete(record); }

  uint16_t ID = 0;
  int32_t Size = 0;
  int32_t DataSize = 0;
  std::pmr::vector<uint8_t> Data;  // DataSize bytes; empty when DataSize is 0
  bool AllowsSubs = false;
  // Rendered as text for a person: a name ends at its first zero byte, and a record whose class
  // writes no text of its own leaves no line. Off, records render as earlier releases did.
  bool PlainText = false;
  int32_t ChildCount = 0;
  std::vector<std::unique_ptr<TNewBGLItem>> Children;
  int Nesting = 0;

  // Virtual operations, in slot order. The order is part of the record classes' binary interface:
  // code built against this header (a record class of another library) calls through the slots,
  // so no operation moves, and a new virtual operation is declared after these.
  virtual bool SetupData();
  virtual int32_t ReadData(BglImage& file);
  virtual int32_t RenderChildren(platform::TextFile& out, uint8_t depth);
  virtual void ReadChildren(BglImage& file, int32_t& result) = 0;
  virtual int32_t PreRender(platform::TextFile& out, uint8_t depth) = 0;
  virtual int32_t RenderOpen(platform::TextFile& out, uint8_t depth) = 0;
  virtual int32_t RenderClose(platform::TextFile& out, uint8_t depth) = 0;

  // Renders this record and its subtree.
  int32_t Render(platform::TextFile& out, uint8_t depth);

  // A fresh zero-filled fixed part of n bytes; a negative n changes nothing.
  void AllocData(int32_t n);
  // The fixed part as the rest of the record behind its 6-byte header: AllocData with Size - 6,
  // worked out in 64 bits so that no Size can wrap; a Size below 6 allocates nothing.
  void AllocRestOfRecord();
  // Reads a 6-byte child header (ID, then size); destinations keep their value where the file
  // delivers nothing. Always 0.
  int32_t ReadChildHeader(BglImage& file, uint16_t& id, int32_t& size);

 private:
  void RunCreation(BglImage& file, int32_t& result);

 protected:
  std::pmr::memory_resource* Memory() const { return memory_; }

 private:
  std::pmr::memory_resource* memory_;
};

}  // namespace tarnwick
