/*
 * Formats numbers, coordinates, identifiers and counts as text. Floats and scaled integers first
 * become an ExactDecimal, which holds decimal digits and a power of ten, so that rounding works on
 * the exact value and not on another binary approximation. FixedText and the degree texts round
 * that value and read its digits by weight. The number texts share the decimal separator, which
 * has no lock and must be set before they are built.
 */
#include "render/format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ascii.h"

namespace tarnwick {

namespace {

// The program's one piece of global mutable state: set once at start, read by every number text.
char decimalSeparator = '.';

// Both the cap on a requested precision and the place of the first rounding in RoundForText.
constexpr int kTextSignificantDigits = 18;
constexpr char kDegreeSign = '\xB0';
constexpr std::string_view kIdentAlphabet = " ?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The integer digits of an integral value, at least minDigits of them (zero-padded).
std::string IntegerDigits(const ExactDecimal& value, int minDigits) {
  // Zero has no leading digit; -1 lets minDigits alone set the length, so zero with two digits
  // gives "00".
  const int lead = value.IsZero() ? -1 : value.LeadingExponent();
  std::string text;
  for (int weight = std::max(lead, minDigits - 1); weight >= 0; --weight) {
    text += static_cast<char>('0' + value.DigitAt(weight));
  }
  return text;
}

std::string FractionDigits(const ExactDecimal& value, int decimals) {
  std::string text;
  for (int weight = -1; weight >= -decimals; --weight) {
    text += static_cast<char>('0' + value.DigitAt(weight));
  }
  return text;
}

// A float product that is exact in double (24 + 6 significant bits), rounded once to float.
float TimesSixty(float value) {
  return static_cast<float>(static_cast<double>(value) * 60.0);
}

// Degrees, minutes and seconds of a non-negative magnitude.
std::string DegreesMinutesSeconds(float magnitude) {
  // DigitAt answers 0 for values that are not finite, so without these two tests they would read
  // as zero degrees.
  if (std::isnan(magnitude)) return "NAN";
  if (std::isinf(magnitude)) return "INF";
  const float whole = std::trunc(magnitude);
  const float minutes = TimesSixty(magnitude - whole);  // the difference is exact
  const float wholeMinutes = std::trunc(minutes);
  // Each remainder is scaled in turn: 10.2578125 leaves 15.46875 minutes, then 28.125 seconds, and
  // the text is 10 degrees 15'28.13".
  ExactDecimal seconds = ExactDecimal::FromFloat(TimesSixty(minutes - wholeMinutes));
  seconds.RoundForText(kTextSignificantDigits, 2);

  std::string text = IntegerDigits(ExactDecimal::FromFloat(whole), 1);
  text += kDegreeSign;
  text += IntegerDigits(ExactDecimal::FromFloat(wholeMinutes), 2);
  text += '\'';
  text += IntegerDigits(seconds, 2);
  text += decimalSeparator;
  text += FractionDigits(seconds, 2);
  text += '"';
  return text;
}

}  // namespace

char DecimalSeparator() {
  return decimalSeparator;
}
void SetDecimalSeparator(char separator) {
  decimalSeparator = separator;
}

// Takes the float apart by its bits and rebuilds it without rounding. 0.375 is 12582912 * 2^-25;
// after 25 multiplications by 5 and Normalize, the digits are "375" and the exponent is -3.
ExactDecimal ExactDecimal::FromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  ExactDecimal result;
  result.negative_ = (bits >> 31) != 0;
  const uint32_t biasedExponent = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  if (biasedExponent == 0xFF) {
    result.kind_ = fraction != 0 ? Kind::NaN : Kind::Infinite;
    return result;
  }
  // value = mantissa * 2^binaryExponent
  const uint32_t mantissa = biasedExponent == 0 ? fraction : (fraction | 0x800000);
  // Subnormal floats lack the implied leading bit and share one exponent, -149.
  int binaryExponent = biasedExponent == 0 ? -149 : static_cast<int>(biasedExponent) - 150;
  result.digits_ = std::to_string(mantissa);
  // 2^-k = 5^k / 10^k: multiply by 5 as often as by 2 is divided.
  for (; binaryExponent > 0; binaryExponent -= std::min(binaryExponent, 30)) {
    // At most 30 powers of two at a time, so that the shift stays within the 32-bit factor.
    result.MultiplyBy(1u << std::min(binaryExponent, 30));
  }
  for (; binaryExponent < 0; ++binaryExponent) {
    result.MultiplyBy(5);
    --result.exponent_;
  }
  result.Normalize();
  return result;
}

ExactDecimal ExactDecimal::FromScaled(int64_t units, int fractionDigits) {
  ExactDecimal result;
  result.negative_ = units < 0;
  // The magnitude as unsigned, which also holds the magnitude of INT64_MIN.
  const uint64_t magnitude =
      units < 0 ? ~static_cast<uint64_t>(units) + 1 : static_cast<uint64_t>(units);
  result.digits_ = std::to_string(magnitude);
  // The units are only relabelled: 12500 with three fraction digits becomes "125" with exponent
  // -1, which is 12.5. A negative fractionDigits counts as 0.
  result.exponent_ = -std::max(fractionDigits, 0);
  result.Normalize();
  return result;
}

int ExactDecimal::DigitAt(int weight) const {
  if (kind_ != Kind::Finite || digits_.empty()) return 0;
  // Counts from the first digit: in 12.5 that digit has weight 1, so weight -1 is index 2, the 5.
  // Weights outside the stored digits read as 0, which supplies the padding zeros.
  const int64_t index = static_cast<int64_t>(LeadingExponent()) - weight;
  if (index < 0 || index >= static_cast<int64_t>(digits_.size())) return 0;
  return digits_[static_cast<size_t>(index)] - '0';
}

std::string ExactDecimal::SignificantDigits() const {
  return digits_;
}

// Long multiplication from the last digit. For 25 times 5 the digits become "25" with 1 left over,
// which goes in front to give "125".
void ExactDecimal::MultiplyBy(uint32_t factor) {
  uint64_t carry = 0;
  for (auto digit = digits_.rbegin(); digit != digits_.rend(); ++digit) {
    const uint64_t product = static_cast<uint64_t>(*digit - '0') * factor + carry;
    *digit = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  std::string front;
  for (; carry != 0; carry /= 10) front += static_cast<char>('0' + carry % 10);
  // The carry was taken apart lowest digit first, hence the reversed insertion.
  digits_.insert(digits_.begin(), front.rbegin(), front.rend());
}

// Keeps one form per value: no zeros at either end, and no digits at all for zero. "00120" with
// exponent -2 becomes "12" with exponent -1. The sign is left alone.
void ExactDecimal::Normalize() {
  const size_t first = digits_.find_first_not_of('0');
  if (first == std::string::npos) {
    digits_.clear();
    exponent_ = 0;
    return;
  }
  const size_t last = digits_.find_last_not_of('0');
  exponent_ += static_cast<int>(digits_.size() - 1 - last);
  digits_ = digits_.substr(first, last - first + 1);
}

// Drops the digits of weight below position. For 12.345 at position -2 four digits are kept and
// the 5 is an exact tie: HalfEven gives 12.34, HalfAwayFromZero 12.35.
void ExactDecimal::RoundAt(int position, Rounding rounding) {
  if (kind_ != Kind::Finite || digits_.empty() || position <= exponent_) return;
  // How many leading digits survive; 0 means that the first digit lies just below the position, so
  // 0.06 at position -1 can still round up to 0.1.
  const int64_t keep =
      static_cast<int64_t>(digits_.size()) - (static_cast<int64_t>(position) - exponent_);
  bool up = false;
  if (keep >= 0) {
    const int first = digits_[static_cast<size_t>(keep)] - '0';
    const bool restNonZero =
        digits_.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    const bool lastKeptOdd = keep > 0 && (digits_[static_cast<size_t>(keep) - 1] - '0') % 2 != 0;
    up = first > 5 ||
         (first == 5 && (restNonZero || rounding == Rounding::HalfAwayFromZero || lastKeptOdd));
  }
  // Below keep < 0 the value is under a tenth of the unit and rounds to zero.
  digits_.resize(static_cast<size_t>(std::max<int64_t>(keep, 0)));
  exponent_ = position;
  if (up) {
    auto digit = digits_.rbegin();
    for (; digit != digits_.rend() && *digit == '9'; ++digit) *digit = '0';
    // All kept digits were nines, or none was kept: the carry needs a new digit in front, as when
    // 9.99 at position -1 becomes 10.0.
    if (digit == digits_.rend()) {
      digits_.insert(digits_.begin(), '1');
    } else {
      ++*digit;
    }
  }
  Normalize();
}

void ExactDecimal::RoundForText(int precision, int decimals) {
  if (kind_ != Kind::Finite || digits_.empty()) return;
  RoundAt(LeadingExponent() - kTextSignificantDigits + 1, Rounding::HalfEven);
  // The leading exponent is read again because the first rounding may have carried into a new
  // digit.
  RoundAt(std::max(LeadingExponent() - precision + 1, -decimals), Rounding::HalfAwayFromZero);
}

std::string FixedText(const ExactDecimal& value, int precision, int decimals) {
  if (value.IsNaN()) return "NAN";
  if (value.IsInfinite()) return value.IsNegative() ? "-INF" : "INF";
  precision = std::clamp(precision, 2, kTextSignificantDigits);
  decimals = std::clamp(decimals, 0, 18);

  ExactDecimal rounded = value;
  rounded.RoundForText(precision, decimals);
  // Tested after rounding and before the sign is written, so -0.001 with two decimals gives "0.00"
  // without a minus.
  if (rounded.IsZero()) {
    return decimals > 0 ? "0" + std::string(1, decimalSeparator) + std::string(decimals, '0') : "0";
  }
  std::string text = rounded.IsNegative() ? "-" : "";
  const int lead = rounded.LeadingExponent();
  const int integerDigits = lead >= 0 ? lead + 1 : 0;
  if (integerDigits <= precision) {
    text += IntegerDigits(rounded, 1);
    if (decimals > 0) text += decimalSeparator + FractionDigits(rounded, decimals);
    return text;
  }
  // More integer digits than the precision allows: 12345.678 with precision 3 and two decimals is
  // rounded to 12300 and written as "1.23E04", the exponent padded to the number of decimals.
  const std::string significant = rounded.SignificantDigits();
  text += significant[0];
  if (significant.size() > 1) text += decimalSeparator + significant.substr(1);
  text += 'E';
  if (lead < 0) text += '-';
  std::string exponent = std::to_string(lead < 0 ? -lead : lead);
  if (decimals <= 4 && static_cast<int>(exponent.size()) < decimals) {
    exponent.insert(0, static_cast<size_t>(decimals) - exponent.size(), '0');
  }
  return text + exponent;
}

std::string FixedText(float value, int precision, int decimals) {
  return FixedText(ExactDecimal::FromFloat(value), precision, decimals);
}

float PackedToDegrees(uint32_t packed, bool isLatitude) {
  // An exact integer numerator over a power of two: the int64 to float conversion is the one
  // rounding, and scaling by the power of two is exact.
  const int64_t units = packed;
  // Falls from 90 degrees as packed grows: 2^28 gives 0. The products need 64 bits, as 45 times a
  // 32-bit value does not fit in 32.
  if (isLatitude) return std::ldexp(static_cast<float>((int64_t{90} << 27) - 45 * units), -27);
  return std::ldexp(static_cast<float>(15 * units - (int64_t{180} << 25)), -25);
}

// Mode 0 gives decimal degrees, 1 a hemisphere letter after the text, 2 a minus before it; other
// modes show the magnitude without a sign.
std::string DegreesToText(bool isLatitude, int mode, float degrees) {
  if (mode == 0) return FixedText(degrees, 9, 5);
  const bool negative = !(degrees >= 0.0f);  // NaN counts as negative
  const std::string text = DegreesMinutesSeconds(std::fabs(degrees));
  if (mode == 1) {
    const std::string_view letters = isLatitude ? "NS" : "EW";
    return text + letters[negative ? 1 : 0];
  }
  if (mode == 2 && negative) return "-" + text;
  return text;
}

std::string PackedCoordToText(uint32_t packed, bool isLatitude, int mode) {
  return DegreesToText(isLatitude, mode, PackedToDegrees(packed, isLatitude));
}

std::string PackedIdentToText(uint32_t packed, unsigned shift) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such a shift counts as leaving
  // nothing.
  uint32_t rest = shift >= 32 ? 0 : packed >> shift;
  std::string reversed;
  // Base 38 with the last character lowest: 469 is 12 * 38 + 13, which gives "AB". The body runs
  // at least once, so 0 gives one space.
  do {
    reversed += kIdentAlphabet[rest % 38];
    rest /= 38;
  } while (rest != 0);
  return std::string(reversed.rbegin(), reversed.rend());
}

// Fills from the right and drops higher digits that do not fit: 0x1234A in four digits is "234A".
// digits must not be negative.
std::string HexText(uint64_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<size_t>(i)] = platform::kUpperHexDigits[value & 0xF];
  }
  return text;
}

std::string GroupedCount(uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so that a comma never moves a place still to come: 1234567 becomes
  // "1234,567", then "1,234,567".
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// The first line gets no indentation, which the caller puts in front itself; a text that ends in a
// newline gets it after that newline.
void IndentLines(std::string& text, std::string_view indentation) {
  std::string indented;
  indented.reserve(text.size());
  for (char c : text) {
    indented += c;
    if (c == '\n') indented += indentation;
  }
  text = std::move(indented);
}

}  // namespace tarnwick
