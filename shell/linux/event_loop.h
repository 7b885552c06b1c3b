// The main loop between events. FLTK's own wait flushes the display and reads
// the X connection at every wake-up, which costs an idle widget about as much
// again as waking at all; this loop sleeps in one poll on the wait set and,
// when only a deadline or the mixer woke it, wakes those itself.
#pragma once

namespace sorami {

class FltkWidgetWindow;
class WaitSet;

// Runs until no window is shown. X events and CLOSE_FD's byte go through
// FLTK's wait, which reads them and runs its callbacks; the rest of WAITS
// (the mixer, the poll timer) is woken straight from the poll; nested loops
// (menus, the about box) keep FLTK's own wait, which follows WAITS too.
// WINDOW is brought up to date with the widget before each sleep.
int RunEventLoop(FltkWidgetWindow& window, WaitSet& waits, int closeFd);

}  // namespace sorami
