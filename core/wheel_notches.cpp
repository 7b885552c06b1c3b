#include "core/wheel_notches.h"

namespace sorami {

std::optional<std::string_view> WheelNotches::Step(int delta) {
  if (delta >= kWheelNotch || delta <= -kWheelNotch) {
    pending_ = 0;
    return delta < 0 ? "down" : "up";
  }
  // Turning back cancels what had built up in the other direction.
  if ((pending_ > 0 && delta < 0) || (pending_ < 0 && delta > 0)) pending_ = 0;
  pending_ += delta;
  if (pending_ >= kWheelNotch) {
    pending_ -= kWheelNotch;
    return "up";
  }
  if (pending_ <= -kWheelNotch) {
    pending_ += kWheelNotch;
    return "down";
  }
  return std::nullopt;
}

}  // namespace sorami
