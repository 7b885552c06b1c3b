#include "core/wheel_notches.h"

namespace sorami {

std::optional<WheelStep> WheelNotches::Step(int delta) {
  if (delta >= kWheelNotch || delta <= -kWheelNotch) {
    pending_ = 0;
    return delta < 0 ? WheelStep::Down : WheelStep::Up;
  }
  // Turning back cancels what had built up in the other direction.
  if ((pending_ > 0 && delta < 0) || (pending_ < 0 && delta > 0)) pending_ = 0;
  pending_ += delta;
  if (pending_ >= kWheelNotch) {
    pending_ -= kWheelNotch;
    return WheelStep::Up;
  }
  if (pending_ <= -kWheelNotch) {
    pending_ += kWheelNotch;
    return WheelStep::Down;
  }
  return std::nullopt;
}

}  // namespace sorami
