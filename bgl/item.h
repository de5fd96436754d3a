#pragma once
// The record base class and its creation sequence.

#include <cstdint>
#include <memory>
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
  // Deepest nesting of child records; a record deeper than this fails with -6.
  static constexpr int kMaxNesting = 64;

  TNewBGLItem(Passkey, uint16_t id, int32_t size, int nesting);
  virtual ~TNewBGLItem() = default;
  TNewBGLItem(const TNewBGLItem&) = delete;
  TNewBGLItem& operator=(const TNewBGLItem&) = delete;

  // Constructs a T and runs the creation sequence: SetupData, ReadData and, when AllowsSubs is
  // set, ReadChildren. result holds the maker's preset on entry (read only by the Model class)
  // and the record's result on return. nesting is 0 for a group's records, parent's + 1 for a
  // child.
  template <class T>
  static std::unique_ptr<T> Make(BglImage& file, uint16_t id, int32_t size, int32_t& result,
                                 int nesting = 0) {
    auto record = std::make_unique<T>(Passkey{}, id, size, nesting);
    record->RunCreation(file, result);
    return record;
  }

  uint16_t ID = 0;
  int32_t Size = 0;
  int32_t DataSize = 0;
  std::vector<uint8_t> Data;  // DataSize bytes; empty when DataSize is 0
  bool AllowsSubs = false;
  int32_t ChildCount = 0;
  std::vector<std::unique_ptr<TNewBGLItem>> Children;
  int Nesting = 0;

  // Virtual operations, in slot order.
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
};

}  // namespace tarnwick
