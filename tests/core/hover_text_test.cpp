#include "core/hover_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The tip's text is also its window's title, which other programs read: it
// holds nothing that reorders or controls what follows, and its cut is the
// menu's, by columns and between what the eye takes as one character.
TEST(HoverTextTest, ANameIsCleanedAndCutAsTheMenuDoesIt) {
  const std::string acute = "e\xCC\x81";  // e and a combining acute accent
  const std::string flag = "🇯🇵";
  struct Case {
    std::string name;
    std::string shown;  // before " — 1 %"
  };
  const std::vector<Case> cases{
      // Stray, overlong and surrogate bytes; a line break and a tab.
      {"a\xFF"
       "b\xC0\xAF"
       "c\xED\xA0\x80"
       "d",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"
       "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "d"},
      {"line\none\ttwo", "line one two"},
      {"cut\xE3\x81", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Direction overrides and isolates go; C1 controls (NEL, CSI) are spaces.
      {"left\xE2\x80\xAEright\xE2\x81\xA6x\xE2\x81\xA9", "leftrightx"},
      {"a\xC2\x85"
       "b\xC2\x9B"
       "31m",
       "a b 31m"},
      // Nothing left to show names no output.
      {"\xE2\x80\xAE\xE2\x80\xAD", "音量"},
      // Wide characters take two columns: 24 fill the width, more are cut.
      {Repeated("あ", 24), Repeated("あ", 24)},
      {Repeated("あ", 60), Repeated("あ", 23) + "…"},
      {Repeated("😀", 25), Repeated("😀", 23) + "…"},
      {Repeated("a", kHoverNameColumns), Repeated("a", kHoverNameColumns)},
      {Repeated("a", kHoverNameColumns + 1), Repeated("a", kHoverNameColumns - 1) + "…"},
      // A mark stays with its letter, a flag's halves together.
      {Repeated(acute, kHoverNameColumns), Repeated(acute, kHoverNameColumns)},
      {Repeated(acute, kHoverNameColumns + 1), Repeated(acute, kHoverNameColumns - 1) + "…"},
      {"x" + Repeated(flag, 25), "x" + Repeated(flag, 23) + "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoverText(c.name, 1, false), c.shown + " — 1 %") << c.name;
  }
}

TEST(InputHoverTextTest, NamesTheInputItsLevelItsMuteAndWhoRecords) {
  struct Case {
    std::string_view name;
    bool muted;
    std::vector<std::string> programs;
    std::string shown;
  };
  const Case cases[] = {
      {"内蔵マイク", false, {}, "内蔵マイク — 30 %"},
      {"", true, {}, "マイク — 30 % (ミュート中)"},
      {"USB Mic", true, {"parecord"}, "USB Mic — 30 % (ミュート中) — 録音中: parecord"},
      {"USB Mic", false, {"a", "b", "c"}, "USB Mic — 30 % — 録音中: a, b, c"},
      {"USB Mic", false, {"a", "b", "c", "d", "e"}, "USB Mic — 30 % — 録音中: a, b, c ほか 2 件"},
      // A program names itself: cleaned and cut as a menu row is, never empty.
      {"m", false, {"x\nevil\u202e", ""}, "m — 30 % — 録音中: x evil, ?"},
      {"m", false, {std::string(30, 'w')}, "m — 30 % — 録音中: " + std::string(23, 'w') + "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputHoverText(c.name, 30, c.muted, c.programs), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace sorami
