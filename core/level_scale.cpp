/*
 * Converts in both directions between raw volume, level and knob position. A raw value divided by
 * the step gives the level, and the knob top is 24 minus the level, so a louder volume sits
 * higher. Pointer and wheel moves work on the knob top and are clamped there; the way from raw to
 * knob is not.
 */
#include "core/level_scale.h"

#include <cmath>
#include <limits>

#include "numbers/number_text.h"

namespace sorami {

// A range of 0 to 65535 gives 3276; one of 0 to 15 gives 0, which is raised to 1.
std::int32_t VolumeStep(std::int32_t volMin, std::int32_t volMax) {
  // 64-bit: a full signed range would overflow the 32-bit difference.
  const std::int64_t step = (std::int64_t{volMax} - volMin) / kLevelDivisor;
  return step < 1 ? 1 : static_cast<std::int32_t>(step);
}

float LevelFromRaw(std::int32_t raw, std::int32_t step) {
  if (step == 0) step = 1;
  // The lowest 32-bit value divided by -1 does not fit in 32 bits, and that division is undefined.
  if (step == -1 && raw == std::numeric_limits<std::int32_t>::min()) step = 1;
  // Integer division drops the remainder, so levels read from the mixer are whole: 6551 / 3276 is
  // 1.
  return static_cast<float>(raw / step);
}

std::int32_t RawFromLevel(float level, std::int32_t step) {
  // nearbyint rounds ties to even in the default rounding mode.
  const double product = std::nearbyint(static_cast<double>(level) * step);
  // Negated so that a NaN also ends here and never reaches the cast, which is undefined for it.
  if (!(product >= std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (product > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(product);
}

float KnobTopFromLevel(float level) {
  return kTopAnchor - level;
}

float LevelFromKnobTop(float knobTop) {
  return kTopAnchor - std::trunc(knobTop);
}

float ClampKnobTop(float knobTop) {
  // Written as "not at least 4" so that a NaN lands on the track too.
  if (!(knobTop >= kHighestKnobTop)) knobTop = kHighestKnobTop;
  if (knobTop > kLowestKnobTop) knobTop = kLowestKnobTop;
  return knobTop;
}

float DraggedKnobTop(float knobTop, float pointerY, float pressY) {
  return ClampKnobTop(knobTop + (pointerY - pressY));
}

float WheelKnobTop(float knobTop, WheelStep step) {
  switch (step) {
    case WheelStep::Up:
      knobTop -= 1;
      break;
    case WheelStep::Down:
      knobTop += 1;
      break;
    case WheelStep::Snap:
      break;
  }
  return ClampKnobTop(knobTop);
}

std::string LevelText(float level) {
  // Level 7 makes "07" and stays so; level 20 makes "020" and is cut to "20".
  const std::string text = "0" + NumberText(level);
  return text.substr(text.size() - 2);
}

std::optional<int> VisibleGlyph(float level) {
  for (int i = 0; i < kLevelCount; ++i) {
    if (static_cast<float>(i) == level) return i;
  }
  return std::nullopt;
}

KnobVariant KnobVariantFor(bool smallKnobChecked) {
  return smallKnobChecked ? KnobVariant{KnobSize::Small, 7} : KnobVariant{KnobSize::Large, 2};
}

}  // namespace sorami
