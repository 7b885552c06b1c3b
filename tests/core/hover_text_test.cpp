/*
 * Pins how a raw volume becomes a whole percent, and how a percent, an output's name and the mute
 * flag become one line of UTF-8 hover text. HoverText is handed a finished percent, so its cases
 * do not depend on the rounding.
 */
#include "core/hover_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sorami {
namespace {

TEST(VolumePercentTest, RoundsToTheNearestWholePercentOfTheRange) {
  struct Case {
    std::int32_t raw, min, max;
    int percent;
  };
  // 327 of 65535 is 0.499 % and gives 0; 328 is 0.5005 % and gives 1. Below min gives 0, above max
  // is not capped, and an empty range gives 0. The last row spans 4294967295, more than a signed
  // 32-bit difference can hold.
  const Case cases[] = {
      {0, 0, 65535, 0},       {65535, 0, 65535, 100},
      {30801, 0, 65535, 47},  {36036, 0, 65536, 55},
      {327, 0, 65535, 0},     {328, 0, 65535, 1},
      {98304, 0, 65536, 150},  // amplified past the server's normal volume
      {-5, 0, 100, 0},        {50, 0, 0, 0},
      {60, 10, 110, 50},      {2147483647, -2147483647 - 1, 2147483647, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumePercent(c.raw, c.min, c.max), c.percent)
        << c.raw << " of " << c.min << ".." << c.max;
  }
}

TEST(HoverTextTest, NamesTheOutputItsPercentAndTheMute) {
  EXPECT_EQ(HoverText("スピーカー", 47, false), "スピーカー — 47 %");
  EXPECT_EQ(HoverText("スピーカー", 47, true), "スピーカー — 47 % (ミュート中)");
  EXPECT_EQ(HoverText("", 100, false), "音量 — 100 %");
  EXPECT_EQ(HoverText("\"Built-in\" <Audio> 🎧", 5, false), "\"Built-in\" <Audio> 🎧 — 5 %");
}

TEST(HoverTextTest, ANameIsShownSafelyAndCutBetweenCharacters) {
  // Stray, overlong and surrogate bytes; a line break and a tab.
  EXPECT_EQ(HoverText("a\xFF"
                      "b\xC0\xAF"
                      "c\xED\xA0\x80"
                      "d",
                      1, false),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "d"
            " — 1 %");
  EXPECT_EQ(HoverText("line\none\ttwo", 1, false), "line one two — 1 %");
  // A character broken off by the end of the name gives one U+FFFD per leftover byte, here two.
  EXPECT_EQ(HoverText("cut\xE3\x81", 1, false), "cut\xEF\xBF\xBD\xEF\xBF\xBD — 1 %");

  std::string long_name;
  for (int i = 0; i < 60; ++i) long_name += "あ";
  std::string expected;
  for (std::size_t i = 0; i < kHoverNameLimit; ++i) expected += "あ";
  EXPECT_EQ(HoverText(long_name, 3, false), expected + "… — 3 %");
  // The limit counts characters, not bytes or UTF-16 units: these take four bytes each, those
  // above three.
  std::string exact;
  for (std::size_t i = 0; i < kHoverNameLimit; ++i) exact += "😀";
  EXPECT_EQ(HoverText(exact, 3, false), exact + " — 3 %")
      << "a name of the limit's length is whole";
}

}  // namespace
}  // namespace sorami
