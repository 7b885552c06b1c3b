// FLTK's own loops (the start, menus, the about box, moves, the fatal box)
// wait on the wait set too: its descriptors are FLTK's descriptors, and before
// each of FLTK's waits its next deadline becomes FLTK's timeout. So a change
// the sound server announces, or the poll timer's tick, is heard inside a menu
// as in the widget's own loop.
#pragma once

#include "platform/linux/wait_set.h"

namespace sorami {

class FltkWaits final : private WaitSet::Follower {
 public:
  explicit FltkWaits(WaitSet& waits);
  ~FltkWaits();
  FltkWaits(const FltkWaits&) = delete;
  FltkWaits& operator=(const FltkWaits&) = delete;

 private:
  void Watch(const pollfd& fd, Waiter& waiter) override;
  void Unwatch(const pollfd& fd, Waiter& waiter) override;
  static void BeforeWait(void* self);
  static void Ready(int fd, void* waiter);
  static void Due(void* self);

  WaitSet& waits_;
};

}  // namespace sorami
