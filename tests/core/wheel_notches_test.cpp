/*
 * Feeds wheel deltas to a counter that carries over what is left of a 120-unit notch, and checks
 * when a step comes out.
 */
#include "core/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorami {
namespace {

std::vector<WheelStep> Feed(WheelNotches& wheel, std::initializer_list<int> deltas) {
  std::vector<WheelStep> steps;
  for (int delta : deltas) {
    if (auto step = wheel.Step(delta)) steps.push_back(*step);
  }
  return steps;
}

TEST(WheelNotches, WholeNotchesStepOncePerMessageWhateverTheirSize) {
  WheelNotches wheel;
  // 240 and -360 are two and three notches, yet each message gives one step.
  EXPECT_EQ(
      Feed(wheel, {120, 240, -120, -360}),
      (std::vector<WheelStep>{WheelStep::Up, WheelStep::Up, WheelStep::Down, WheelStep::Down}));
}

TEST(WheelNotches, SmallDeltasAddUpToOneStepPerNotch) {
  WheelNotches wheel;
  // A flick of a precision touchpad: 30 messages of 12 make three notches.
  std::vector<WheelStep> steps;
  for (int i = 0; i < 30; ++i) {
    if (auto step = wheel.Step(12)) steps.push_back(*step);
  }
  EXPECT_EQ(steps, (std::vector<WheelStep>{WheelStep::Up, WheelStep::Up, WheelStep::Up}));
  // These add up to -119, one short of a notch, so the next -1 completes it.
  EXPECT_EQ(Feed(wheel, {-40, -40, -39}), std::vector<WheelStep>{});
  EXPECT_EQ(Feed(wheel, {-1}), std::vector<WheelStep>{WheelStep::Down});
}

TEST(WheelNotches, TurningBackDropsWhatBuiltUpTheOtherWay) {
  WheelNotches wheel;
  // -20 discards the 100, and -20 - 100 makes -120; a plain sum would be -20 and give nothing.
  EXPECT_EQ(Feed(wheel, {100, -20, -100}), std::vector<WheelStep>{WheelStep::Down});
  EXPECT_EQ(Feed(wheel, {0, 0}), std::vector<WheelStep>{});
}

}  // namespace
}  // namespace sorami
