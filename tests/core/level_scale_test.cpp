/*
 * Pins the arithmetic between a mixer's raw volume, the level shown and the knob's top pixel.
 * VolumeStep sizes one level for a range, and the raw conversions take that step, so both
 * directions must use the same one. Level and knob top mirror each other around 24: level 0 sits
 * at 24, level 20 at 4.
 */
#include "core/level_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorami {
namespace {

TEST(LevelScale, StepTruncatesAndNeverReachesZero) {
  struct Case {
    std::int32_t min, max, step;
  };
  // A step is a twentieth of the range, cut down: 65535 / 20 = 3276.75 gives 3276. Ranges under
  // 20, empty or reversed give 1, so dividing by a step stays possible. The full 32-bit range
  // needs a wider difference: 4294967295 / 20 gives 214748364.
  for (const Case& c :
       {Case{0, 100, 5}, Case{0, 65535, 3276}, Case{0, 255, 12}, Case{0, 19, 1}, Case{0, 0, 1},
        Case{10, 5, 1}, Case{-100, 100, 10}, Case{INT32_MIN, INT32_MAX, 214748364}}) {
    EXPECT_EQ(VolumeStep(c.min, c.max), c.step) << c.min << ".." << c.max;
  }
}

TEST(LevelScale, RawAndLevelAcrossTheCommonRanges) {
  // Range 0..100: raw 0..4 is level 0, 35..39 level 7, 100 level 20.
  const std::int32_t step100 = VolumeStep(0, 100);
  for (int raw = 0; raw <= 4; ++raw) EXPECT_EQ(LevelFromRaw(raw, step100), 0);
  for (int raw = 35; raw <= 39; ++raw) EXPECT_EQ(LevelFromRaw(raw, step100), 7);
  EXPECT_EQ(LevelFromRaw(100, step100), 20);
  EXPECT_EQ(RawFromLevel(7, step100), 35);
  EXPECT_EQ(RawFromLevel(20, step100), 100);

  // 0..65535: level 20 covers the top 16 values and writes 15 below the top.
  const std::int32_t step = VolumeStep(0, 65535);
  // 20 x 3276 = 65520, so 65519 is still level 19.
  EXPECT_EQ(LevelFromRaw(65535 - 16, step), 19);
  for (int raw = 65535 - 15; raw <= 65535; ++raw) EXPECT_EQ(LevelFromRaw(raw, step), 20);
  EXPECT_EQ(RawFromLevel(20, step), 65535 - 15);

  // 0..255: the top of the range reads as level 21, with no glyph and text "21".
  const std::int32_t step255 = VolumeStep(0, 255);
  // The step is 12, and 252 / 12 is already 21: a truncated step can leave room for a level above
  // 20.
  for (int raw = 252; raw <= 255; ++raw) EXPECT_EQ(LevelFromRaw(raw, step255), 21);
  EXPECT_EQ(VisibleGlyph(21), std::nullopt);
  EXPECT_EQ(LevelText(21), "21");
  EXPECT_EQ(KnobTopFromLevel(21), 3);
}

TEST(LevelScale, WriteRoundsTiesToEven) {
  // Halves go to the even neighbour, so 0.5 and 2.5 round down but 1.5 rounds up. A product too
  // large for the result saturates.
  EXPECT_EQ(RawFromLevel(0.5f, 1), 0);
  EXPECT_EQ(RawFromLevel(1.5f, 1), 2);
  EXPECT_EQ(RawFromLevel(2.5f, 1), 2);
  EXPECT_EQ(RawFromLevel(0.5f, 5), 2);  // 2.5
  EXPECT_EQ(RawFromLevel(0.3f, 5), 2);  // 1.5
  EXPECT_EQ(RawFromLevel(-0.5f, 1), 0);
  EXPECT_EQ(RawFromLevel(1e30f, 3276), INT32_MAX);
}

TEST(LevelScale, KnobClampsOnlyOnInteractivePaths) {
  struct Case {
    float in, out;
  };
  // Fractions inside 4..24 pass unrounded.
  for (const Case& c : {Case{3.9f, 4}, Case{4, 4}, Case{24, 24}, Case{24.5f, 24}, Case{-100, 4},
                        Case{1000, 24}, Case{10.5f, 10.5f}}) {
    EXPECT_EQ(ClampKnobTop(c.in), c.out) << c.in;
  }
  // NaN fails every ordered comparison, so the clamp must still land it on a track end.
  EXPECT_EQ(ClampKnobTop(std::nanf("")), 4);
  EXPECT_EQ(KnobTopFromLevel(-3), 27);  // a read path shows what it read

  // A drag keeps the grab offset and stops at the ends of the track.
  EXPECT_EQ(DraggedKnobTop(14, 5, 2), 17);
  EXPECT_EQ(DraggedKnobTop(14, -500, 2), 4);
  EXPECT_EQ(DraggedKnobTop(14, 500, 2), 24);
  // 24 - 16.7 is 7.3, yet the level is 8: a part pixel counts towards the higher level.
  EXPECT_EQ(LevelFromKnobTop(16.7f), 8);
}

TEST(LevelScale, WheelStepsOnePixelAndStaysOnTheTrack) {
  // Pixels grow downwards, so a step up lowers the top and raises the level.
  EXPECT_EQ(WheelKnobTop(14, WheelStep::Up), 13);
  EXPECT_EQ(WheelKnobTop(14, WheelStep::Down), 15);
  EXPECT_EQ(WheelKnobTop(14, WheelStep::Snap), 14);
  EXPECT_EQ(WheelKnobTop(4, WheelStep::Up), 4);
  EXPECT_EQ(WheelKnobTop(24, WheelStep::Down), 24);
  EXPECT_EQ(WheelKnobTop(3, WheelStep::Snap), 4);  // level 21 comes back to 20
}

TEST(LevelScale, TextGlyphAndVariant) {
  EXPECT_EQ(LevelText(0), "00");
  EXPECT_EQ(LevelText(7), "07");
  EXPECT_EQ(LevelText(20), "20");
  // Only whole levels from 0 to 20 have a glyph; others give nullopt.
  for (int level = 0; level <= 20; ++level) EXPECT_EQ(VisibleGlyph(float(level)), level);
  EXPECT_EQ(VisibleGlyph(-1), std::nullopt);
  EXPECT_EQ(VisibleGlyph(7.5f), std::nullopt);

  EXPECT_EQ(KnobVariantFor(true).size, KnobSize::Small);
  EXPECT_EQ(KnobVariantFor(true).left, 7);
  EXPECT_EQ(KnobVariantFor(false).size, KnobSize::Large);
  EXPECT_EQ(KnobVariantFor(false).left, 2);
}

}  // namespace
}  // namespace sorami
