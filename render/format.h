#pragma once
// Text forms of packed coordinates, identifiers and fixed-point numbers. Pure functions, except
// for the decimal separator, which a program sets once at start.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// The separator written between integer and fractional digits; '.' until set.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// An exact decimal number: Digits (most significant first, no leading zeros, empty for zero)
// times ten to the power Exponent, with a sign. Holds the exact value of any finite float and any
// quotient of an integer by a power of ten, so that rounding it decimally is exact.
class ExactDecimal {
 public:
  enum class Rounding { HalfEven, HalfAwayFromZero };

  // The exact value of a float; NaN and the infinities are kept as such.
  static ExactDecimal FromFloat(float value);
  // units / 10^fractionDigits, exactly (fractionDigits >= 0).
  static ExactDecimal FromScaled(int64_t units, int fractionDigits);

  bool IsNegative() const { return negative_; }
  bool IsNaN() const { return kind_ == Kind::NaN; }
  bool IsInfinite() const { return kind_ == Kind::Infinite; }
  bool IsZero() const { return kind_ == Kind::Finite && digits_.empty(); }
  // The power of ten of the leading digit; meaningless for zero.
  int LeadingExponent() const { return exponent_ + static_cast<int>(digits_.size()) - 1; }
  // The decimal digit of weight 10^weight (0..9).
  int DigitAt(int weight) const;
  // The significant digits, trailing zeros dropped.
  std::string SignificantDigits() const;

  // Rounds to a multiple of 10^position.
  void RoundAt(int position, Rounding rounding);
  // Rounds to 18 significant digits (to nearest, ties to even), then to the coarser of
  // `precision` significant digits and `decimals` decimal places (halves away from zero).
  void RoundForText(int precision, int decimals);

 private:
  enum class Kind { Finite, NaN, Infinite };
  void Normalize();
  void MultiplyBy(uint32_t factor);

  Kind kind_ = Kind::Finite;
  bool negative_ = false;
  std::string digits_;  // '0'..'9'
  int exponent_ = 0;
};

// Packed latitude (0 = 90 N, 2^28 = equator, 2^29 = 90 S) or longitude (0 = 180 W, 3 * 2^27 =
// prime meridian, 3 * 2^28 = 180 E) in degrees, north and east positive, rounded once.
float PackedToDegrees(uint32_t packed, bool isLatitude);

// Mode 0: signed decimal degrees (9 significant digits, 5 decimals). Otherwise degrees, minutes
// and seconds of the magnitude: mode 1 with the hemisphere letter, mode 2 with a leading "-" for
// negative degrees, any other mode unsigned.
std::string DegreesToText(bool isLatitude, int mode, float degrees);
std::string PackedCoordToText(uint32_t packed, bool isLatitude, int mode);

// The base-38 identifier in packed >> shift; a shift of 32 or more leaves 0 (one space).
std::string PackedIdentToText(uint32_t packed, unsigned shift);

// value's low digits * 4 bits as that many upper-case hexadecimal digits, zero-padded.
std::string HexText(uint64_t value, int digits);
// A count with its thousands grouped by commas, as "720,896".
std::string GroupedCount(uint64_t count);

// Inserts indentation after every line feed of text.
void IndentLines(std::string& text, std::string_view indentation);

// A fixed-point text of value with precision significant digits (2..18) and decimals (0..18),
// in scientific form when the rounded value has more integer digits than precision. NaN and the
// infinities are written "NAN", "INF" and "-INF".
std::string FixedText(const ExactDecimal& value, int precision, int decimals);
std::string FixedText(float value, int precision, int decimals);

}  // namespace tarnwick
