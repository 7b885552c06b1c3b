// The main loop between events. FLTK's own wait flushes the display and reads
// the X connection at every wake-up, which costs an idle widget about as much
// again as waking at all; this loop sleeps in one poll on the wait set and,
// when only a deadline or the mixer woke it, wakes those itself.
#pragma once

namespace sorami {

class WaitSet;

// What the loop keeps up to date before each sleep (the widget's window).
class LoopView {
 public:
  // Repaints when what it shows has changed.
  virtual void Sync() = 0;

 protected:
  ~LoopView() = default;
};

// Runs until no window is shown. X events and CLOSE_FD's byte go through
// FLTK's wait, which reads them and runs its callbacks; the rest of WAITS
// (the mixer, the poll timer) is woken straight from the poll; nested loops
// (menus, the about box) keep FLTK's own wait, which follows WAITS too.
// VIEW is brought up to date before each sleep.
int RunProgramLoop(LoopView& view, WaitSet& waits, int closeFd);

}  // namespace sorami
