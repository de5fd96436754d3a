#include "platform/win_sort.h"

#include <algorithm>
#include <cstdint>

namespace tarnwick::platform {

namespace {

// A key has five parts and compares as plain bytes, so each part decides only where all before
// it tie:
//   1. primary weights, two bytes each: one per letter, digit, space, punctuation or symbol, two
//      for the expansions (ß as "ss", æ "ae", œ "oe", þ "th"); accents and case do not count;
//   2. diacritic weights, one byte per primary weight, 0x02 for none, trailing 0x02s dropped;
//   3. case weights, likewise; NORM_IGNORECASE leaves only the marks of ª º ¹ ² ³;
//   4. extra weights, empty for this code page;
//   5. special weights of the bytes without primary weight (hyphen, apostrophe, the dashes,
//      control bytes): per byte its position, 0xFFFF less the number of primary weights before
//      it (16 bits, wrapping), then its weight. So "coop" < "co'op" < "co-op", and a hyphen
//      further right sorts first.
// Parts 1 to 4 end in 0x01, below every weight. NUL and the soft hyphen weigh nothing at all.
struct ByteWeights {
  uint8_t units;  // primary weights: 0, 1 or 2
  uint16_t primary[2];
  uint8_t diacritic[2];
  uint8_t caseWeight[2];
  uint16_t special;  // of a byte without primary weight; 0: the byte weighs nothing
};

constexpr ByteWeights kByteWeights[256] = {
#include "platform/win_sort_table.inc"
};

constexpr uint8_t kPartEnd = 0x01;
constexpr uint8_t kUnmarked = 0x02;
// Texts shorter than this have fewer than 65,536 primary weights: no position wraps.
constexpr size_t kNoWrap = 0x8000;

const ByteWeights& WeightsOf(char byte) {
  return kByteWeights[static_cast<uint8_t>(byte)];
}

// Writes a key into a buffer sized for the longest key, so that no byte checks the capacity.
class KeyWriter {
 public:
  explicit KeyWriter(char* out) : out_(out) {}

  void Byte(uint8_t value) { *out_++ = static_cast<char>(value); }
  void Word(uint16_t value) {
    Byte(static_cast<uint8_t>(value >> 8));
    Byte(static_cast<uint8_t>(value & 0xFF));
  }

  // One mark per primary weight, trailing unmarked ones dropped, then the part's end.
  template <typename Mark>
  void Marks(std::string_view text, Mark mark) {
    char* kept = out_;
    for (char byte : text) {
      const ByteWeights& w = WeightsOf(byte);
      for (int i = 0; i < w.units; ++i) {
        const uint8_t value = mark(w, i);
        Byte(value);
        if (value != kUnmarked) kept = out_;
      }
    }
    out_ = kept;
    Byte(kPartEnd);
  }

  char* End() const { return out_; }

 private:
  char* out_;
};

// Per byte at most two primary weights of two bytes and their two marks, or one special weight
// of four bytes; then the ends of four parts.
size_t LongestKey(size_t textSize) {
  return 8 * textSize + 4;
}

// The primary-weighted units of a text, one after the other.
class UnitCursor {
 public:
  explicit UnitCursor(std::string_view text) : text_(text) {}

  // The next unit's weights, or nullptr at the end.
  const ByteWeights* Next(int& unit) {
    while (byte_ < text_.size()) {
      const ByteWeights& w = WeightsOf(text_[byte_]);
      if (unit_ < w.units) {
        unit = unit_++;
        return &w;
      }
      ++byte_;
      unit_ = 0;
    }
    return nullptr;
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  int unit_ = 0;
};

// The special weights of a text in key order: position in the high half, weight in the low.
class SpecialCursor {
 public:
  explicit SpecialCursor(std::string_view text) : text_(text) {}

  bool Next(uint32_t& value) {
    while (byte_ < text_.size()) {
      const ByteWeights& w = WeightsOf(text_[byte_++]);
      weightsBefore_ += w.units;
      if (w.units == 0 && w.special != 0) {
        const auto position = static_cast<uint16_t>(0xFFFF - weightsBefore_);
        value = uint32_t{position} << 16 | w.special;
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  uint32_t weightsBefore_ = 0;
};

int Order(uint32_t x, uint32_t y) {
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareSpecials(std::string_view a, std::string_view b) {
  SpecialCursor x(a);
  SpecialCursor y(b);
  for (;;) {
    uint32_t u = 0;
    uint32_t v = 0;
    const bool hasU = x.Next(u);
    const bool hasV = y.Next(v);
    if (!hasU || !hasV) return Order(hasU, hasV);
    if (u != v) return Order(u, v);
  }
}

}  // namespace

void AppendWindowsSortKey(std::string_view cp1252Text, std::string& key) {
  const size_t start = key.size();
  key.resize(start + LongestKey(cp1252Text.size()));
  KeyWriter out(key.data() + start);
  for (char byte : cp1252Text) {
    const ByteWeights& w = WeightsOf(byte);
    for (int i = 0; i < w.units; ++i) out.Word(w.primary[i]);
  }
  out.Byte(kPartEnd);
  out.Marks(cp1252Text, [](const ByteWeights& w, int i) { return w.diacritic[i]; });
  out.Marks(cp1252Text, [](const ByteWeights& w, int i) { return w.caseWeight[i]; });
  out.Byte(kPartEnd);  // no extra weights
  SpecialCursor specials(cp1252Text);
  for (uint32_t value = 0; specials.Next(value);) {
    out.Word(static_cast<uint16_t>(value >> 16));
    out.Word(static_cast<uint16_t>(value & 0xFFFF));
  }
  key.resize(static_cast<size_t>(out.End() - key.data()));
}

std::string WindowsSortKey(std::string_view cp1252Text) {
  std::string key;
  AppendWindowsSortKey(cp1252Text, key);
  return key;
}

int WindowsCompare(std::string_view a, std::string_view b) {
  // Equal leading bytes weigh alike on both sides, at every part and position, so the walk can
  // start after them, as long as no special weight's position can wrap.
  if (a.size() < kNoWrap && b.size() < kNoWrap) {
    const size_t common = std::min(a.size(), b.size());
    size_t same = 0;
    while (same < common && a[same] == b[same]) ++same;
    a.remove_prefix(same);
    b.remove_prefix(same);
  }
  // One walk over both texts: the first primary difference decides at once; the first
  // diacritic and case differences are kept for a tie of all primary weights. Equal primary
  // weights mean as many units on both sides, so the marks line up one to one.
  UnitCursor x(a);
  UnitCursor y(b);
  int diacritic = 0;
  int casing = 0;
  for (;;) {
    int i = 0;
    int j = 0;
    const ByteWeights* u = x.Next(i);
    const ByteWeights* v = y.Next(j);
    if (!u || !v) {
      if (u || v) return u ? 1 : -1;  // the text whose weights ran out first
      break;
    }
    if (u->primary[i] != v->primary[j]) return Order(u->primary[i], v->primary[j]);
    if (diacritic == 0) diacritic = Order(u->diacritic[i], v->diacritic[j]);
    if (casing == 0) casing = Order(u->caseWeight[i], v->caseWeight[j]);
  }
  if (diacritic != 0) return diacritic;
  if (casing != 0) return casing;
  return CompareSpecials(a, b);
}

}  // namespace tarnwick::platform
