// How long to wait before the next attempt to reach a sound server that went
// away: soon at first, then less and less often, never busy.
#pragma once

#include <algorithm>
#include <chrono>

namespace sorami {

class ReconnectDelays {
 public:
  static constexpr std::chrono::milliseconds kFirst{200};
  static constexpr std::chrono::milliseconds kLongest{2000};

  // The wait before the next attempt; each is twice the one before, up to kLongest.
  std::chrono::milliseconds Next() {
    const std::chrono::milliseconds delay = next_;
    next_ = std::min(next_ * 2, kLongest);
    return delay;
  }
  // The server answered: a later loss starts from the shortest wait again.
  void Reset() { next_ = kFirst; }

 private:
  std::chrono::milliseconds next_ = kFirst;
};

}  // namespace sorami
