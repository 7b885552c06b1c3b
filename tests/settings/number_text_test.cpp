// NumberText against the C++ library's shortest text, which the settings files
// written so far hold, over every kind of value the widget writes and more.
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sorami {
namespace {

std::string LibraryText(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Compares and reads back; stops after a few mismatches so a fault stays readable.
void ExpectLibraryText(const std::vector<float>& values) {
  int mismatches = 0;
  for (const float value : values) {
    if (!std::isfinite(value) || value == 0.0f) continue;
    const std::string text = NumberText(value);
    if (text != LibraryText(value) || static_cast<float>(LeadingNumber(text)) != value) {
      ADD_FAILURE() << "value " << LibraryText(value) << " written as " << text << ", read back as "
                    << LeadingNumber(text);
      if (++mismatches == 10) return;
    }
  }
}

TEST(NumberTextLikeLibrary, WholeNumbersAndLevels) {
  std::vector<float> values;
  for (int n = -40000; n <= 40000; ++n) values.push_back(static_cast<float>(n));
  // Whole twips of every screen position at the usual twips per pixel.
  for (int n = -480000; n <= 480000; n += 15) values.push_back(static_cast<float>(n));
  for (int n = 1; n <= 40; ++n) values.push_back(static_cast<float>(n * 100000));
  ExpectLibraryText(values);
}

TEST(NumberTextLikeLibrary, FractionalTwips) {
  std::vector<float> values;
  // Twips per pixel of the display scales: 1440 over 96, 120, 144, 150, 168, 192 ... dots per inch.
  for (const int dpi : {72, 96, 110, 120, 125, 144, 150, 168, 192, 200, 240, 288, 384}) {
    const double twipsPerPixel = 1440.0 / dpi;
    for (int pixels = -32000; pixels <= 32000; pixels += 7)
      values.push_back(static_cast<float>(pixels * twipsPerPixel));
  }
  for (int n = -100000; n <= 100000; ++n) values.push_back(static_cast<float>(n) / 10.0f);
  for (int n = -20000; n <= 20000; ++n) values.push_back(static_cast<float>(n) / 1000.0f);
  for (int n = 1; n < 10000; ++n) values.push_back(1.0f / static_cast<float>(n));
  ExpectLibraryText(values);
}

TEST(NumberTextLikeLibrary, EdgeValues) {
  using Limits = std::numeric_limits<float>;
  std::vector<float> values = {
      Limits::max(), Limits::min(), Limits::denorm_min(), Limits::epsilon(), Limits::lowest(),
      16777216.0f,   16777217.0f,   2097152.25f,          123456789.0f,      1e-4f,
      1e-3f,         1.5e-5f};
  for (int e = -45; e <= 38; ++e) {
    const float power = std::pow(10.0f, static_cast<float>(e));
    for (const float v : {power, std::nextafter(power, 0.0f), std::nextafter(power, Limits::max()),
                          2.5f * power, 9.5f * power})
      values.push_back(v);
  }
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  const std::vector<float> positives = values;
  for (const float v : positives) values.push_back(-v);
  ExpectLibraryText(values);
}

TEST(NumberTextLikeLibrary, SpreadOfAllSingles) {
  // Every bit pattern class: a fixed stride through all 2^32 patterns.
  std::vector<float> values;
  for (std::uint64_t bits = 12345; bits < (std::uint64_t{1} << 32); bits += 20011)
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  ExpectLibraryText(values);
}

}  // namespace
}  // namespace sorami
