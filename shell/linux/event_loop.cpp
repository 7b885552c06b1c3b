#include "shell/linux/event_loop.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "mixer/linux/poll_wait.h"
#include "shell/linux/mixer_watch.h"
#include "shell/linux/poll_timer.h"
#include "shell/linux/widget_window.h"

namespace sorami {
namespace {

// FLTK's checks, which keep the window up to date, run before its wait and
// not after; so the loop brings the window up to date itself after a tick or
// an event, and shows the change at once.
void ShowChanges(FltkWidgetWindow& window) {
  window.Sync();
  if (Fl::damage() != 0) Fl::flush();
}

// FLTK reads what arrived and runs its callbacks; any loop nested in them
// ticks the poll timer through FLTK.
void WaitInFltk(FltkWidgetWindow& window, FltkPollTimer& pollTimer, double seconds) {
  pollTimer.LendToFltk();
  Fl::wait(seconds);
  pollTimer.TakeBack();
  ShowChanges(window);
}

}  // namespace

int RunEventLoop(FltkWidgetWindow& window, FltkPollTimer& pollTimer, FltkMixerWatch& mixer,
                 int closeFd) {
  using Clock = FltkPollTimer::Clock;
  if (fl_display == nullptr || Fl::first_window() == nullptr) return Fl::run();
  pollTimer.TakeBack();
  // Built again only when something may have changed the descriptors, so an
  // idle pass builds nothing.
  std::vector<pollfd> watched;
  std::size_t ownCount = 0;  // the X connection and the close pipe; the mixer's follow
  bool rebuild = true;
  bool periodBegun = false;  // a tick just began a whole period
  for (;;) {
    // Events Xlib has queued already and pending repaints never wake a poll.
    if (QLength(fl_display) > 0 || Fl::damage() != 0) {
      WaitInFltk(window, pollTimer, 0.0);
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
      ownCount = watched.size();
      for (const AnnouncementDescriptor& d : mixer.watched()) {
        watched.push_back({d.fd, d.events, 0});
      }
      rebuild = false;
    }

    timespec left{};
    const bool ticking = pollTimer.running();
    // The driver's own timer (a reconnection, the client library's timeouts).
    const std::optional<std::int64_t> mixerWait = mixer.MillisecondsToWait();
    std::optional<Clock::time_point> mixerDue;
    if (mixerWait) {
      const Clock::time_point now = Clock::now();
      mixerDue = now + std::chrono::milliseconds(*mixerWait);
      left = PollWait((ticking ? std::min(*mixerDue, pollTimer.due()) : *mixerDue) - now);
    } else if (ticking) {
      left = PollWait(periodBegun ? FltkPollTimer::kPeriod
                                  : pollTimer.due() - FltkPollTimer::Clock::now());
    }
    const bool timed = ticking || mixerDue.has_value();
    const int ready = ppoll(watched.data(), watched.size(), timed ? &left : nullptr, nullptr);
    periodBegun = false;
    if (ready == 0) {
      if (mixerDue) {
        // Either may be due; the mixer's turn may restart the poll timer.
        const Clock::time_point now = Clock::now();
        if (*mixerDue <= now) mixer.TakeIn();
        if (pollTimer.running() && pollTimer.due() <= now) pollTimer.Fire();
      } else {
        pollTimer.Fire();
        periodBegun = pollTimer.running();
      }
      ShowChanges(window);  // an idle tick changes nothing and draws nothing
      continue;
    }
    if (ready < 0 && errno == EINTR) continue;  // a signal's byte is in the pipe
    bool forFltk = ready < 0;
    for (std::size_t i = 0; i < ownCount && !forFltk; ++i) forFltk = watched[i].revents != 0;
    const bool mixerWoke =
        std::any_of(watched.begin() + static_cast<std::ptrdiff_t>(ownCount), watched.end(),
                    [](const pollfd& fd) { return fd.revents != 0; });
    // The driver takes in its announcements itself, without FLTK's wait.
    if (mixerWoke) mixer.TakeIn();
    if (!forFltk) {
      ShowChanges(window);
      continue;
    }
    // Something arrived, or the poll failed: FLTK's wait takes it from here.
    WaitInFltk(window, pollTimer, ready < 0 ? 0.5 : 0.0);
    rebuild = true;
    if (Fl::first_window() == nullptr) return 0;
  }
}

}  // namespace sorami
