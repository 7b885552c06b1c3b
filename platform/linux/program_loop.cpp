#include "platform/linux/program_loop.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <poll.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <span>

#include "platform/linux/poll_wait.h"
#include "platform/linux/wait_set.h"

namespace sorami {
namespace {

using Clock = WaitSet::Clock;

// FLTK's checks, which keep the window up to date, run before its wait and
// not after; so the loop brings the window up to date itself after a tick or
// an event, and shows the change at once.
void ShowChanges(LoopView& view) {
  view.Sync();
  if (Fl::damage() != 0) Fl::flush();
}

// FLTK reads what arrived and runs its callbacks; any loop nested in them
// waits on the set through FLTK.
void WaitInFltk(LoopView& view, double seconds) {
  Fl::wait(seconds);
  ShowChanges(view);
}

// The X connection and the close pipe: FLTK reads them itself, so the set
// only wakes the loop to hand them to FLTK's wait.
class FltkInput final : public Waiter {
 public:
  FltkInput(WaitSet& waits, int closeFd) : waits_(waits) {
    const pollfd own[] = {{ConnectionNumber(fl_display), POLLIN, 0}, {closeFd, POLLIN, 0}};
    waits_.Describe(*this, std::span<const pollfd>(own, closeFd >= 0 ? 2 : 1),
                    WaitSet::Followed::No);
  }
  ~FltkInput() { waits_.Remove(*this); }
  FltkInput(const FltkInput&) = delete;
  FltkInput& operator=(const FltkInput&) = delete;

  void Wake(Clock::time_point) override { arrived = true; }
  bool arrived = false;

 private:
  WaitSet& waits_;
};

}  // namespace

int RunProgramLoop(LoopView& view, WaitSet& waits, int closeFd) {
  if (fl_display == nullptr || Fl::first_window() == nullptr) return Fl::run();
  FltkInput input(waits, closeFd);
  // The clock as a wait that ran out read it: the deadlines the woken set
  // from it are that far away still, so the next wait needs no clock of its own.
  std::optional<Clock::time_point> wokeAt;
  for (;;) {
    // Events Xlib has queued already and pending repaints never wake a poll.
    if (QLength(fl_display) > 0 || Fl::damage() != 0) {
      WaitInFltk(view, 0.0);
      wokeAt.reset();
      // Windows close only in FLTK's hands.
      if (Fl::first_window() == nullptr) return 0;
      continue;
    }
    const std::optional<Clock::time_point> due = waits.NextDeadline();
    timespec left{};
    if (due) left = PollWait(*due - (wokeAt ? *wokeAt : Clock::now()));
    const std::span<pollfd> fds = waits.descriptors();
    const int ready = ppoll(fds.data(), fds.size(), due ? &left : nullptr, nullptr);
    wokeAt.reset();
    if (ready < 0 && errno == EINTR) continue;  // a signal's byte is in the pipe
    if (ready < 0) {
      // The poll failed: FLTK's wait takes it from here.
      WaitInFltk(view, 0.5);
      if (Fl::first_window() == nullptr) return 0;
      continue;
    }
    Clock::time_point now = Clock::now();
    if (ready == 0) {
      // A wait that ran out serves its deadline, however the clock rounds.
      if (*due > now) now = *due;
      wokeAt = now;
      waits.WakeDue(now);
      ShowChanges(view);  // an idle tick changes nothing and draws nothing
      continue;
    }
    input.arrived = false;
    waits.Wake(now);  // the mixer reads its announcements itself, without FLTK's wait
    if (!input.arrived) {
      ShowChanges(view);
      continue;
    }
    // Something arrived for FLTK: its wait takes it from here.
    WaitInFltk(view, 0.0);
    if (Fl::first_window() == nullptr) return 0;
  }
}

}  // namespace sorami
