#include "shell/fltk_event_loop.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "shell/fltk_mixer_watch.h"
#include "shell/fltk_poll_timer.h"
#include "shell/fltk_widget_window.h"

namespace sorami {
namespace {

timespec ToTimespec(FltkPollTimer::Clock::duration span) {
  if (span <= span.zero()) return {};
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
  return {static_cast<std::time_t>(nanoseconds / 1'000'000'000),
          static_cast<long>(nanoseconds % 1'000'000'000)};
}

// FLTK's checks, which keep the window up to date, run before its wait and
// not after; so the loop brings the window up to date itself after a tick or
// an event, and shows the change at once.
void ShowChanges(FltkWidgetWindow& window) {
  window.Sync();
  if (Fl::damage() != 0) Fl::flush();
}

// FLTK reads what arrived and runs its callbacks; any loop nested in them
// ticks Timer1 through FLTK.
void WaitInFltk(FltkWidgetWindow& window, FltkPollTimer& timer1, double seconds) {
  timer1.LendToFltk();
  Fl::wait(seconds);
  timer1.TakeBack();
  ShowChanges(window);
}

}  // namespace

int RunEventLoop(FltkWidgetWindow& window, FltkPollTimer& timer1, FltkMixerWatch& mixer,
                 int closeFd) {
  if (fl_display == nullptr || Fl::first_window() == nullptr) return Fl::run();
  timer1.TakeBack();
  // Built again only when something may have changed the descriptors, so an
  // idle pass builds nothing.
  std::vector<pollfd> watched;
  bool rebuild = true;
  bool periodBegun = false;  // a tick just began a whole period
  for (;;) {
    // Events Xlib has queued already and pending repaints never wake a poll.
    if (QLength(fl_display) > 0 || Fl::damage() != 0) {
      WaitInFltk(window, timer1, 0.0);
      periodBegun = false;
      rebuild = true;  // FLTK's check may have followed a new handle meanwhile
      // Windows close only in FLTK's hands.
      if (Fl::first_window() == nullptr) return 0;
      continue;
    }
    if (mixer.FollowHandle() || rebuild) {
      watched.clear();
      watched.push_back({ConnectionNumber(fl_display), POLLIN, 0});
      if (closeFd >= 0) watched.push_back({closeFd, POLLIN, 0});
      for (const AnnouncementDescriptor& d : mixer.watched())
        watched.push_back({d.fd, d.events, 0});
      rebuild = false;
    }

    timespec left{};
    const bool ticking = timer1.running();
    if (ticking) {
      left = ToTimespec(periodBegun ? FltkPollTimer::kPeriod
                                    : timer1.due() - FltkPollTimer::Clock::now());
    }
    const int ready = ppoll(watched.data(), watched.size(), ticking ? &left : nullptr, nullptr);
    periodBegun = false;
    if (ready == 0) {
      timer1.Fire();
      periodBegun = timer1.running();
      ShowChanges(window);  // an idle tick changes nothing and draws nothing
      continue;
    }
    if (ready < 0 && errno == EINTR) continue;  // a signal's byte is in the pipe
    // Something arrived, or the poll failed: FLTK's wait takes it from here.
    WaitInFltk(window, timer1, ready < 0 ? 0.5 : 0.0);
    rebuild = true;
    if (Fl::first_window() == nullptr) return 0;
  }
}

}  // namespace sorami
