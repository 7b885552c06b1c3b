/*
 * Checks that twips per pixel is 1440 divided by the dpi as a whole number, 95.98 counting as 96,
 * and 15 for zero, negative or non-finite dpi.
 */
#include "core/twips.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorami {
namespace {

TEST(Twips, TwipsPerPixelFollowsTheWholeDpi) {
  struct Case {
    double dpi;
    double twips;
  };
  for (const Case& c :
       {Case{96, 15}, Case{95.98, 15}, Case{120, 12}, Case{144, 10}, Case{100, 14.4}, Case{0, 15},
        Case{-5, 15}, Case{std::numeric_limits<double>::quiet_NaN(), 15},
        Case{std::numeric_limits<double>::infinity(), 15}}) {
    EXPECT_DOUBLE_EQ(TwipsPerPixel(c.dpi), c.twips) << c.dpi;
  }
}

}  // namespace
}  // namespace sorami
