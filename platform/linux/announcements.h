// Linux: announcements come on the widget's own thread, from the program's
// wait (program_wait.h), where a driver found its descriptor readable.
#pragma once

#include <functional>
#include <utility>

#include "platform/announcements.h"

namespace sorami {

class Announcements {
 public:
  explicit Announcements(std::function<void()> announced) : announced_(std::move(announced)) {}

  // On the widget's thread: the widget polls now, unless its rule holds it.
  void Announce() const {
    if (announced_) announced_();
  }

 private:
  std::function<void()> announced_;
};

}  // namespace sorami
