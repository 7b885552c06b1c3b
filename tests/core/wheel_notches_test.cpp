#include "core/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorami {
namespace {

std::vector<std::string_view> Feed(WheelNotches& wheel, std::initializer_list<int> deltas) {
  std::vector<std::string_view> steps;
  for (int delta : deltas) {
    if (auto step = wheel.Step(delta)) steps.push_back(*step);
  }
  return steps;
}

TEST(WheelNotches, WholeNotchesStepOncePerMessageWhateverTheirSize) {
  WheelNotches wheel;
  EXPECT_EQ(Feed(wheel, {120, 240, -120, -360}),
            (std::vector<std::string_view>{"up", "up", "down", "down"}));
}

TEST(WheelNotches, SmallDeltasAddUpToOneStepPerNotch) {
  WheelNotches wheel;
  // A flick of a precision touchpad: 30 messages of 12 make three notches.
  std::vector<std::string_view> steps;
  for (int i = 0; i < 30; ++i) {
    if (auto step = wheel.Step(12)) steps.push_back(*step);
  }
  EXPECT_EQ(steps, (std::vector<std::string_view>{"up", "up", "up"}));
  EXPECT_EQ(Feed(wheel, {-40, -40, -39}), std::vector<std::string_view>{});
  EXPECT_EQ(Feed(wheel, {-1}), std::vector<std::string_view>{"down"});
}

TEST(WheelNotches, TurningBackDropsWhatBuiltUpTheOtherWay) {
  WheelNotches wheel;
  EXPECT_EQ(Feed(wheel, {100, -20, -100}), std::vector<std::string_view>{"down"});
  EXPECT_EQ(Feed(wheel, {0, 0}), std::vector<std::string_view>{});
}

}  // namespace
}  // namespace sorami
