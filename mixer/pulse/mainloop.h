// The sound server's client library on the widget's own loop: libpulse asks a
// program for a main-loop interface (descriptors to watch, timers, deferred
// calls); this one keeps its descriptors and its next deadline in the
// program's one wait, so no thread and no second loop is needed.
#pragma once

#include <poll.h>
#include <pulse/mainloop-api.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/program_wait.h"
#include "platform/linux/wait_set.h"

namespace sorami {

class PulseMainloop {
 public:
  using Clock = WaitSet::Clock;

  // Its descriptors and deadline are WAITER's, in WAITS.
  explicit PulseMainloop(Waiter& waiter, WaitSet& waits = ProgramWait());
  // Frees the events still registered, with their destroy callbacks.
  ~PulseMainloop();
  PulseMainloop(const PulseMainloop&) = delete;
  PulseMainloop& operator=(const PulseMainloop&) = delete;

  pa_mainloop_api* api() { return &api_; }

  // The descriptors it waits on, as the wait set holds them.
  std::span<const pollfd> descriptors() const { return waits_->DescriptorsOf(waiter_); }
  // When something must run though no descriptor turns ready: at once while a
  // deferred call is pending, nothing while nothing waits on time.
  std::optional<Clock::time_point> deadline() const;
  // One wait of at most TIMEOUT on its own descriptors (none: a look), then
  // runs what is due: the deferred calls, the timers whose time has come, and
  // the callbacks of the descriptors found ready.
  void Iterate(Clock::duration timeout);

 private:
  static pa_io_event* IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                            pa_io_event_cb_t callback, void* userdata);
  static void IoEnable(pa_io_event* event, pa_io_event_flags_t events);
  static void IoFree(pa_io_event* event);
  static void IoSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback);
  static pa_time_event* TimeNew(pa_mainloop_api* api, const struct timeval* when,
                                pa_time_event_cb_t callback, void* userdata);
  static void TimeRestart(pa_time_event* event, const struct timeval* when);
  static void TimeFree(pa_time_event* event);
  static void TimeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback);
  static pa_defer_event* DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                  void* userdata);
  static void DeferEnable(pa_defer_event* event, int enabled);
  static void DeferFree(pa_defer_event* event);
  static void DeferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback);
  static void Quit(pa_mainloop_api* api, int retval);

  static PulseMainloop& Of(pa_mainloop_api* api) {
    return *static_cast<PulseMainloop*>(api->userdata);
  }
  // The wait set learns of every change to the descriptors and the timers.
  void DescriptorsChanged();
  void TimesChanged();
  // Runs what is due; POLLED: the descriptors' results are fresh.
  void Dispatch(bool polled);
  // Freed events are only marked while callbacks run, and erased afterwards.
  void EraseFreed();

  pa_mainloop_api api_{};
  std::vector<std::unique_ptr<pa_io_event>> io_;
  std::vector<std::unique_ptr<pa_time_event>> timers_;
  std::vector<std::unique_ptr<pa_defer_event>> defers_;
  Waiter& waiter_;
  WaitSet* waits_;
  int enabledDefers_ = 0;
  int dispatching_ = 0;
  bool freed_ = false;
};

}  // namespace sorami
