#include "numbers/number_text.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The C runtime's own conversions: the C++ library's shortest-text and parsing
// routines would more than double the size of the Windows executable.
namespace sorami {
namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Significant digits and power of ten of a number: digits "15" with exponent 2
// is 1.5e2.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Splits the "%e" text of the runtime; whatever it uses as the decimal point
// is skipped, so a changed numeric locale does no harm.
Decimal SplitExponentText(std::string_view text) {
  Decimal d;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (IsDigit(text[i])) d.digits += text[i];
  }
  if (i < text.size()) d.exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
  return d;
}

Decimal WithoutTrailingZeros(Decimal d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The same number of digits, one unit in the last place further from zero.
Decimal NextAway(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i > 0) {
    ++d.digits[i - 1];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// The runtime reads numbers with the locale's decimal point.
std::string WithRuntimePoint(std::string_view number) {
  const char* point = std::localeconv()->decimal_point;
  std::string text;
  text.reserve(number.size() + 4);
  for (const char c : number) {
    if (c == '.') {
      text += point;
    } else {
      text += c;
    }
  }
  return text;
}

std::string ExponentForm(const Decimal& d) {
  std::string text = d.negative ? "-" : "";
  text += d.digits.front();
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  text += d.exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

bool ReadsBackAs(const Decimal& d, float value) {
  return std::strtof(WithRuntimePoint(ExponentForm(d)).c_str(), nullptr) == value;
}

// The fewest significant digits that read back as the same single, the closest
// such text when there are several: nine digits always read back.
Decimal ShortestDigits(float value) {
  int binaryExponent = 0;
  const bool powerOfTwo = std::frexp(std::fabs(value), &binaryExponent) == 0.5f;
  std::array<char, 48> text{};
  Decimal d;
  for (int precision = 0; precision <= 8; ++precision) {
    std::snprintf(text.data(), text.size(), "%.*e", precision, static_cast<double>(value));
    d = SplitExponentText(text.data());
    if (ReadsBackAs(d, value)) break;
    // Below a power of two the gap to the next single is half the one above:
    // the closest text may miss where the next one away from zero still hits.
    if (powerOfTwo && ReadsBackAs(NextAway(d), value)) return WithoutTrailingZeros(NextAway(d));
  }
  return WithoutTrailingZeros(d);
}

std::string FixedForm(const Decimal& d, float value) {
  const int digitCount = static_cast<int>(d.digits.size());
  if (d.exponent >= digitCount - 1) {
    // A whole number is written with all its exact digits, as the closest of
    // the equally short texts.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.0f", static_cast<double>(value));
    return text.data();
  }
  std::string text = d.negative ? "-" : "";
  if (d.exponent >= 0) {
    const auto point = static_cast<std::size_t>(d.exponent) + 1;
    text.append(d.digits, 0, point);
    text += '.';
    text.append(d.digits, point);
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    text += d.digits;
  }
  return text;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t intDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++intDigits;
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    for (; j < text.size() && IsDigit(text[j]); ++j) ++fracDigits;
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // Only the decimal number found above reaches the runtime, so its own extra
  // forms (hexadecimal, "inf", "nan") never apply; the point is the locale's.
  const std::string_view number = text.substr(start, i - start);
  // Out of range gives infinity or 0 with the right sign, as wanted.
  return std::strtod(WithRuntimePoint(number).c_str(), nullptr);
}

std::string NumberText(float value) {
  // The file holds plain decimal numbers only: non-finite values and -0 are
  // written as 0, which is also what reading their text would give.
  if (!std::isfinite(value) || value == 0.0f) return "0";
  const Decimal d = ShortestDigits(value);
  std::string fixed = FixedForm(d, value);
  std::string exponent = ExponentForm(d);
  return exponent.size() < fixed.size() ? std::move(exponent) : std::move(fixed);
}

}  // namespace sorami
