/*
 * Compares each press with the one remembered before it. A match completes the double-click and
 * clears the memory; any other press becomes the new first.
 */
#include "shell/double_click.h"

#include <cstdlib>

namespace sorami {

bool DoubleClickDetector::Press(std::uint32_t timeMs, int x, int y, int button, int element) {
  if (first_) {
    // Unsigned difference: right across the server clock's wrap.
    const std::uint32_t apart = timeMs - first_->timeMs;
    // Presses at 0xFFFFFFF0 and 0x10 are 32 ms apart.
    const bool pairs = apart <= static_cast<std::uint32_t>(thresholdMs_) &&
                       button == first_->button && element == first_->element &&
                       std::abs(x - first_->x) <= kDoubleClickSlop &&
                       std::abs(y - first_->y) <= kDoubleClickSlop;
    if (pairs) {
      first_.reset();
      return true;
    }
  }
  first_ = First{timeMs, x, y, button, element};
  return false;
}

}  // namespace sorami
