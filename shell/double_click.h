// Double-clicks decided from the presses' own times and places, with the
// desktop's threshold, so the widget answers them as the desktop does.
#pragma once

#include <cstdint>
#include <optional>

namespace sorami {

// Without a desktop setting, the common default.
inline constexpr int kDefaultDoubleClickMs = 400;
// How far apart, in device pixels each way, two presses may be and still pair.
inline constexpr int kDoubleClickSlop = 4;

class DoubleClickDetector {
 public:
  explicit DoubleClickDetector(int thresholdMs = kDefaultDoubleClickMs)
      : thresholdMs_(thresholdMs > 0 ? thresholdMs : kDefaultDoubleClickMs) {}

  // One press: its time in ms (the X server's clock, which wraps), position,
  // button and the element it landed on. True when it is the second press of a
  // double-click; the press after that starts afresh.
  bool Press(std::uint32_t timeMs, int x, int y, int button, int element);

  int thresholdMs() const { return thresholdMs_; }

 private:
  struct First {
    std::uint32_t timeMs;
    int x, y, button, element;
  };
  int thresholdMs_;
  std::optional<First> first_;
};

}  // namespace sorami
