// The place that the output's widget hands the microphone's in its
// environment: written so that it reads back, read strictly.
#include "shell/beside_position.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>

namespace sorami {
namespace {

TEST(BesidePosition, ReadsBackWhatIsWrittenOnEveryScreenCorner) {
  for (const PixelPoint point : {PixelPoint{0, 0}, PixelPoint{512, 368}, PixelPoint{-1920, -5},
                                 PixelPoint{32767, -32768}, PixelPoint{-32768, 32767}}) {
    const std::string text = BesideText(point);
    EXPECT_EQ(ReadBeside(text), std::optional(point)) << text;
  }
  EXPECT_EQ(BesideText({-1920, 40}), "-1920,40");
  // Beyond any screen it is still written whole, and read as no place.
  constexpr int kLeast = std::numeric_limits<int>::min();
  EXPECT_EQ(BesideText({kLeast, kLeast}), "-2147483648,-2147483648");
  EXPECT_EQ(ReadBeside(BesideText({kLeast, std::numeric_limits<int>::max()})), std::nullopt);
}

TEST(BesidePosition, TakesNothingButTwoWholeNumbersOfAScreen) {
  struct Row {
    std::string_view text;
    std::optional<PixelPoint> read;
  };
  const Row rows[] = {
      {"10,20", PixelPoint{10, 20}},
      {"-10,-20", PixelPoint{-10, -20}},
      {"007,0", PixelPoint{7, 0}},
      {"", std::nullopt},
      {",", std::nullopt},
      {"10,", std::nullopt},
      {",20", std::nullopt},
      {"10", std::nullopt},
      {"+10,20", std::nullopt},
      {" 10,20", std::nullopt},
      {"10,20 ", std::nullopt},
      {"10 ,20", std::nullopt},
      {"10;20", std::nullopt},
      {"10,20,30", std::nullopt},
      {"1.5,20", std::nullopt},
      {"0x10,20", std::nullopt},
      {"--10,20", std::nullopt},
      {"-,20", std::nullopt},
      // Past what a screen coordinate holds: no sum that places the widget may overflow.
      {"32768,0", std::nullopt},
      {"0,-32769", std::nullopt},
      {"2147483647,0", std::nullopt},
      {"99999999999999999999,0", std::nullopt},
      {"\xd9\xa1,\xd9\xa2", std::nullopt},  // Arabic-Indic one and two
      {std::string_view("1\0,2", 4), std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadBeside(row.text), row.read) << '"' << row.text << '"';
  }
}

}  // namespace
}  // namespace sorami
