/*
 * Checks the two conversions behind scaled drawing, from a DPI value to a whole scale of 1 to 3
 * and from a device position back to a face pixel, at the values where the result changes.
 */
#include "shell/display_scale.h"

#include <gtest/gtest.h>

namespace sorami {
namespace {

TEST(DisplayScale, WholeScaleByDpiBand) {
  struct Case {
    int dpi, scale;
  };
  for (const Case c : {Case{0, 1}, Case{96, 1}, Case{120, 1}, Case{143, 1}, Case{144, 2},
                       Case{192, 2}, Case{239, 2}, Case{240, 3}, Case{288, 3}, Case{600, 3}}) {
    EXPECT_EQ(DrawScaleForDpi(c.dpi), c.scale) << c.dpi;
  }
}

TEST(DisplayScale, DevicePositionsMapBackToFacePixels) {
  EXPECT_EQ(FacePixel(0, 2), 0);
  EXPECT_EQ(FacePixel(1, 2), 0);
  EXPECT_EQ(FacePixel(63, 2), 31);
  EXPECT_EQ(FacePixel(64, 2), 32);
  // The division must round down. Plain C++ division turns -1 / 2 into 0, which would place a
  // position outside the face on its first pixel. At scale 3, -3 gives -1 and -4 gives -2.
  EXPECT_EQ(FacePixel(-1, 2), -1);  // a captured drag above the knob stays above it
  EXPECT_EQ(FacePixel(-2, 2), -1);
  EXPECT_EQ(FacePixel(-3, 3), -1);
  EXPECT_EQ(FacePixel(-4, 3), -2);
  EXPECT_EQ(FacePixel(35, 3), 11);
}

}  // namespace
}  // namespace sorami
