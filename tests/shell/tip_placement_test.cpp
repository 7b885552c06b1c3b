/*
 * Checks TipPlace against a table of widget and tip sizes on a 1024x768 screen with a gap of 4,
 * comparing the exact corner and that the tip's rectangle stays off the widget.
 */
#include "shell/tip_placement.h"

#include <gtest/gtest.h>

namespace sorami {
namespace {

TEST(TipPlacementTest, BesideTheWidgetNeverOverItAndOnTheScreen) {
  const Rect screen{0, 0, 1024, 768};
  struct Case {
    const char* name;
    Rect widget;
    int width, height;
    PixelPoint place;
  };
  // Right is 100 + 32 + 4 = 136; left is 980 - 4 - 150 = 826. A 600-wide tip fits neither side, so
  // x is held to 1024 - 600 = 424.
  const Case cases[] = {
      {"right of it", {100, 200, 32, 32}, 150, 20, {136, 200}},
      {"left of it at the right edge", {980, 200, 32, 32}, 150, 20, {826, 200}},
      {"kept above the bottom edge", {100, 760, 32, 32}, 150, 20, {136, 748}},
      {"kept below the top edge", {100, -20, 32, 32}, 150, 20, {136, 0}},
      {"below it where neither side has room", {500, 100, 32, 32}, 600, 20, {424, 136}},
      {"above it at the bottom, then", {500, 740, 32, 32}, 600, 20, {424, 716}},
      {"a larger widget", {100, 200, 64, 64}, 300, 40, {168, 200}},
  };
  for (const Case& c : cases) {
    const PixelPoint at = TipPlace(c.widget, c.width, c.height, screen, 4);
    EXPECT_EQ(at, c.place) << c.name << ": " << at.x << "," << at.y;
    EXPECT_FALSE(c.widget.Overlaps({at.x, at.y, c.width, c.height})) << c.name;
  }
}

}  // namespace
}  // namespace sorami
