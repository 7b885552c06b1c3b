// The main loop between events. FLTK's own wait flushes the display and reads
// the X connection at every wake-up, which costs an idle widget about as much
// again as waking at all; this loop sleeps in one poll on every descriptor the
// program watches and, when only Timer1 is due, runs the tick by itself.
#pragma once

#include <poll.h>

#include <optional>
#include <span>
#include <vector>

#include "shell/linux_monotonic_clock.h"

namespace sorami {

class FltkPollTimer;
class FltkWidgetWindow;

// What the mixer driver needs of the loop: its descriptors in the one poll,
// and a wake-up when it has something to do at a given time.
class LoopWatch {
 public:
  virtual ~LoopWatch() = default;
  // True when the descriptors changed since they were last appended.
  virtual bool DescriptorsChanged() = 0;
  virtual void AppendDescriptors(std::vector<pollfd>& watched) = 0;
  // When the watch must run though nothing arrived; none while it need not.
  virtual std::optional<MonotonicClock::time_point> deadline() { return std::nullopt; }
  // Takes what the poll found on its descriptors (POLLED: its part of the
  // poll's results, in the order appended; empty when only its deadline
  // passed). False when FLTK's wait must take it instead.
  virtual bool Dispatch(std::span<const pollfd> polled) = 0;
};

// Runs until no window is shown. X events and CLOSE_FD's byte go through
// FLTK's wait, which reads them and runs its callbacks; the mixer's wake-ups
// go to MIXER; nested loops (menus, the about box) keep FLTK's own.
// WINDOW is brought up to date with the widget before each sleep.
int RunEventLoop(FltkWidgetWindow& window, FltkPollTimer& timer1, LoopWatch& mixer, int closeFd);

}  // namespace sorami
