// One listing of the server's objects (sinks, sources, recordings) at a time:
// news that comes while one runs may be newer than what it names, so another
// listing follows it; and what a whole listing did not name is gone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace sorami {

class ListingRound {
 public:
  // True when a listing may start now; false when one runs, which another
  // then follows.
  bool Begin() {
    if (running_) {
      again_ = true;
      return false;
    }
    named_.clear();
    return true;
  }
  // The request was made (or not: no listing runs then).
  void Started(bool running) { running_ = running; }
  void Named(std::uint32_t index) { named_.push_back(index); }
  // The listing ended. True when news came during it: list again, and take
  // nothing from this one's end.
  bool EndedWithNews() {
    running_ = false;
    return std::exchange(again_, false);
  }
  // After a whole listing: whether it named INDEX.
  bool WasNamed(std::uint32_t index) const {
    return std::find(named_.begin(), named_.end(), index) != named_.end();
  }
  // The connection went: nothing runs any more.
  void Reset() {
    running_ = false;
    again_ = false;
  }

 private:
  bool running_ = false;
  bool again_ = false;
  std::vector<std::uint32_t> named_;
};

}  // namespace sorami
