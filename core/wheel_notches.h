// Turns wheel deltas into level steps. A notch is 120; high-resolution wheels
// and touchpads send many smaller deltas, which must not each move a level.
#pragma once

#include <optional>

#include "core/level_scale.h"

namespace sorami {

inline constexpr int kWheelNotch = 120;

class WheelNotches {
 public:
  // The step for this message, if any: a delta of a notch or more steps once
  // at once; smaller ones add up and step once per full notch.
  std::optional<WheelStep> Step(int delta);

 private:
  int pending_ = 0;
};

}  // namespace sorami
