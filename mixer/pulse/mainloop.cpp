/*
 * libpulse registers descriptors, timers and deferred calls through the functions set in api_, and
 * each becomes a heap-held event in one of three lists. A change of descriptors reaches the wait
 * set at once; a change of deadline does too, except while callbacks run, when Dispatch passes it
 * on at the end. Iterate polls, then Dispatch runs the deferred calls, the due timers and the
 * ready descriptors, in that order. A callback may free events, its own included, so freed ones
 * are only marked until no dispatch is running.
 */
#include "mixer/pulse/mainloop.h"

#include <sys/time.h>

#include <algorithm>
#include <ctime>

#include "platform/linux/poll_wait.h"

// The library declares its event types opaque: the main loop defines them.
struct pa_io_event {
  // IoNew fills the first five members by position, so their order must stay.
  sorami::PulseMainloop* loop;
  int fd;
  pa_io_event_flags_t events;
  pa_io_event_cb_t callback;
  void* userdata;
  pa_io_event_destroy_cb_t destroy = nullptr;
  // Set from the poll's results before callbacks run and zeroed when taken; an event added by a
  // callback starts at 0, so it is not called in that pass.
  short revents = 0;
  bool freed = false;
};

struct pa_time_event {
  sorami::PulseMainloop* loop;
  pa_time_event_cb_t callback;
  void* userdata;
  pa_time_event_destroy_cb_t destroy = nullptr;
  timeval when{};  // as given, handed back to the callback
  sorami::PulseMainloop::Clock::time_point due{};
  bool enabled = false;
  bool freed = false;
};

struct pa_defer_event {
  sorami::PulseMainloop* loop;
  pa_defer_event_cb_t callback;
  void* userdata;
  pa_defer_event_destroy_cb_t destroy = nullptr;
  // A new deferred call starts enabled, which is why DeferNew counts it in enabledDefers_ straight
  // away.
  bool enabled = true;
  bool freed = false;
};

namespace sorami {
namespace {

using Clock = PulseMainloop::Clock;

// libpulse marks a time on the monotonic clock with this bit of tv_usec,
// which a real microsecond count never reaches; other times are wall-clock.
constexpr suseconds_t kMonotonicMark = suseconds_t{1} << 30;

// Turns libpulse's time into a point on Clock. With the mark set, tv_sec 5 and tv_usec 2^30 +
// 250000 give 5.25 s on the monotonic clock once the mark is masked off.
Clock::time_point Due(const timeval& when) {
  if ((when.tv_usec & kMonotonicMark) != 0) {
    return Clock::time_point(std::chrono::seconds(when.tv_sec) +
                             std::chrono::microseconds(when.tv_usec & ~kMonotonicMark));
  }
  // A wall-clock time is carried over by its distance from now: one 3 s ahead becomes Clock::now()
  // + 3 s, and one already past stays past, so it is due at once. A later step of the wall clock
  // does not move it.
  const auto wall = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(when.tv_sec) + std::chrono::microseconds(when.tv_usec)));
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(wall - std::chrono::system_clock::now());
}

short PollEvents(pa_io_event_flags_t events) {
  short wanted = 0;
  if (events & PA_IO_EVENT_INPUT) wanted |= POLLIN;
  if (events & PA_IO_EVENT_OUTPUT) wanted |= POLLOUT;
  return wanted;
}

pa_io_event_flags_t IoFlags(short revents) {
  unsigned flags = PA_IO_EVENT_NULL;
  if (revents & POLLIN) flags |= PA_IO_EVENT_INPUT;
  if (revents & POLLOUT) flags |= PA_IO_EVENT_OUTPUT;
  // poll reports these conditions and POLLERR without being asked, but only for a descriptor in
  // the set: an event that wants neither input nor output is left out and hears of no hangup.
  if (revents & (POLLHUP | POLLNVAL)) flags |= PA_IO_EVENT_HANGUP;
  if (revents & POLLERR) flags |= PA_IO_EVENT_ERROR;
  return static_cast<pa_io_event_flags_t>(flags);
}

}  // namespace

PulseMainloop::PulseMainloop(Waiter& waiter, WaitSet& waits) : waiter_(waiter), waits_(&waits) {
  api_.userdata = this;
  api_.io_new = &IoNew;
  api_.io_enable = &IoEnable;
  api_.io_free = &IoFree;
  api_.io_set_destroy = &IoSetDestroy;
  api_.time_new = &TimeNew;
  api_.time_restart = &TimeRestart;
  api_.time_free = &TimeFree;
  api_.time_set_destroy = &TimeSetDestroy;
  api_.defer_new = &DeferNew;
  api_.defer_enable = &DeferEnable;
  api_.defer_free = &DeferFree;
  api_.defer_set_destroy = &DeferSetDestroy;
  api_.quit = &Quit;
}

// The destroy callbacks get &api_ and the event, both still alive here because the lists are
// released only after this body. Events already marked freed are skipped, as their callback ran
// when they were freed.
PulseMainloop::~PulseMainloop() {
  for (auto& e : io_) {
    if (!e->freed && e->destroy) e->destroy(&api_, e.get(), e->userdata);
  }
  for (auto& e : timers_) {
    if (!e->freed && e->destroy) e->destroy(&api_, e.get(), e->userdata);
  }
  for (auto& e : defers_) {
    if (!e->freed && e->destroy) e->destroy(&api_, e.get(), e->userdata);
  }
  waits_->Remove(waiter_);
}

// Built afresh at each change, so that it never names a freed descriptor.
void PulseMainloop::DescriptorsChanged() {
  const auto watched = [](const pa_io_event& event) {
    return !event.freed && PollEvents(event.events) != 0;
  };
  // Counts with the same test that fills the entries below, so the count and the number written
  // agree. Entries follow the order of io_, which Dispatch relies on to match results to events.
  const auto count = static_cast<std::size_t>(
      std::count_if(io_.begin(), io_.end(), [&](const auto& event) { return watched(*event); }));
  waits_->Describe(waiter_, count, [&](std::span<pollfd> room) {
    std::size_t i = 0;
    for (const auto& event : io_) {
      if (watched(*event)) room[i++] = {event->fd, PollEvents(event->events), 0};
    }
    return i;
  });
}

void PulseMainloop::TimesChanged() {
  // Dispatch tells the set once, when its callbacks are over.
  if (dispatching_ > 0) return;
  if (const std::optional<Clock::time_point> due = deadline()) {
    waits_->SetDeadline(waiter_, *due);
  } else {
    waits_->ClearDeadline(waiter_);
  }
}

pa_io_event* PulseMainloop::IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                                  pa_io_event_cb_t callback, void* userdata) {
  PulseMainloop& loop = Of(api);
  loop.io_.push_back(
      std::make_unique<pa_io_event>(pa_io_event{&loop, fd, events, callback, userdata}));
  loop.DescriptorsChanged();
  return loop.io_.back().get();
}

void PulseMainloop::IoEnable(pa_io_event* event, pa_io_event_flags_t events) {
  // An unchanged mask needs no rebuilding of the set.
  if (event->events == events) return;
  event->events = events;
  event->loop->DescriptorsChanged();
}

void PulseMainloop::IoFree(pa_io_event* event) {
  // The loop is fetched first, because EraseFreed may delete the event. The descriptor leaves the
  // set at once, even during a dispatch, while the event's memory stays until the dispatch is
  // over.
  PulseMainloop& loop = *event->loop;
  event->freed = true;
  if (event->destroy) event->destroy(&loop.api_, event, event->userdata);
  loop.freed_ = true;
  loop.DescriptorsChanged();
  loop.EraseFreed();
}

void PulseMainloop::IoSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback) {
  event->destroy = callback;
}

pa_time_event* PulseMainloop::TimeNew(pa_mainloop_api* api, const struct timeval* when,
                                      pa_time_event_cb_t callback, void* userdata) {
  PulseMainloop& loop = Of(api);
  loop.timers_.push_back(std::make_unique<pa_time_event>(pa_time_event{&loop, callback, userdata}));
  pa_time_event* event = loop.timers_.back().get();
  // Sets the time and tells the wait set; a null time leaves the new timer disabled.
  TimeRestart(event, when);
  return event;
}

void PulseMainloop::TimeRestart(pa_time_event* event, const struct timeval* when) {
  // Null switches the timer off and leaves its old time in place, which deadline and Dispatch
  // ignore while enabled is false.
  event->enabled = when != nullptr;
  if (when != nullptr) {
    event->when = *when;
    event->due = Due(*when);
  }
  event->loop->TimesChanged();
}

void PulseMainloop::TimeFree(pa_time_event* event) {
  PulseMainloop& loop = *event->loop;
  event->freed = true;
  event->enabled = false;
  if (event->destroy) event->destroy(&loop.api_, event, event->userdata);
  loop.freed_ = true;
  loop.EraseFreed();
  loop.TimesChanged();
}

void PulseMainloop::TimeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback) {
  event->destroy = callback;
}

pa_defer_event* PulseMainloop::DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                        void* userdata) {
  PulseMainloop& loop = Of(api);
  loop.defers_.push_back(
      std::make_unique<pa_defer_event>(pa_defer_event{&loop, callback, userdata}));
  ++loop.enabledDefers_;
  loop.TimesChanged();
  return loop.defers_.back().get();
}

void PulseMainloop::DeferEnable(pa_defer_event* event, int enabled) {
  const bool on = enabled != 0;
  // Only a real change may touch the count: enabling twice adds 1 once, and a freed event no
  // longer counts.
  if (event->enabled == on || event->freed) return;
  event->enabled = on;
  event->loop->enabledDefers_ += on ? 1 : -1;
  event->loop->TimesChanged();
}

void PulseMainloop::DeferFree(pa_defer_event* event) {
  PulseMainloop& loop = *event->loop;
  // Must come before the event is marked freed, since DeferEnable ignores freed events and the
  // count would stay too high, making deadline report work at once for ever.
  DeferEnable(event, 0);
  event->freed = true;
  if (event->destroy) event->destroy(&loop.api_, event, event->userdata);
  loop.freed_ = true;
  loop.EraseFreed();
}

void PulseMainloop::DeferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback) {
  event->destroy = callback;
}

// The widget's loop runs until the widget closes; the library never ends it.
void PulseMainloop::Quit(pa_mainloop_api*, int) {}

void PulseMainloop::EraseFreed() {
  // dispatching_ is a counter, so an Iterate called from within a callback does not erase events
  // the outer Dispatch still holds.
  if (dispatching_ > 0 || !freed_) return;
  freed_ = false;
  const auto erase = [](auto& list) {
    std::erase_if(list, [](const auto& event) { return event->freed; });
  };
  erase(io_);
  erase(timers_);
  erase(defers_);
}

std::optional<Clock::time_point> PulseMainloop::deadline() const {
  if (enabledDefers_ > 0) return Clock::time_point{};  // long past: at once
  std::optional<Clock::time_point> first;
  for (const auto& event : timers_) {
    // The earliest enabled timer wins: with timers due in 5 s and 3 s, the one in 3 s is returned.
    if (event->enabled && (!first || event->due < *first)) first = event->due;
  }
  return first;
}

void PulseMainloop::Dispatch(bool polled) {
  ++dispatching_;
  // The descriptors stand in the set in the order of the events that want
  // something, so the results go back to the events by that order.
  if (polled) {
    // All results are copied to their events before the first callback, because a callback that
    // adds, changes or frees a descriptor rebuilds the set and the order would no longer match.
    const std::span<const pollfd> results = descriptors();
    std::size_t i = 0;
    for (const auto& event : io_) {
      if (event->freed || PollEvents(event->events) == 0 || i == results.size()) continue;
      event->revents = results[i++].revents;
    }
  }
  // Indexed rather than iterated, here and below, because callbacks may append to the list and
  // move its storage; the events themselves stay put. A deferred call added meanwhile runs in this
  // same pass.
  for (std::size_t i = 0; i < defers_.size(); ++i) {
    pa_defer_event* event = defers_[i].get();
    if (event->enabled && !event->freed) event->callback(&api_, event, event->userdata);
  }
  // Read once for the whole pass, so a timer restarted for a later time waits for another
  // dispatch.
  const Clock::time_point now = Clock::now();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    pa_time_event* event = timers_[i].get();
    if (!event->enabled || event->freed || event->due > now) continue;
    event->enabled = false;  // the callback restarts it if it repeats
    // A copy, since the callback may restart the timer and overwrite event->when while it still
    // reads its argument.
    const timeval when = event->when;
    event->callback(&api_, event, &when, event->userdata);
  }
  for (std::size_t i = 0; i < io_.size(); ++i) {
    pa_io_event* event = io_[i].get();
    // Taken and cleared before the call, so one result leads to one callback; an event freed by an
    // earlier callback is skipped.
    const short revents = event->revents;
    event->revents = 0;
    if (revents == 0 || event->freed) continue;
    event->callback(&api_, event, event->fd, IoFlags(revents), event->userdata);
  }
  --dispatching_;
  EraseFreed();
  TimesChanged();
}

void PulseMainloop::Iterate(Clock::duration timeout) {
  const std::optional<Clock::time_point> due = deadline();
  // A 10 s wait with a timer due in 3 s becomes 3 s; a pending deferred call or an overdue timer
  // makes it negative.
  if (due) timeout = std::min(timeout, *due - Clock::now());
  const std::span<pollfd> watched = waits_->DescriptorsOf(waiter_);
  // With nothing to wait for, a look needs no system call.
  if (watched.empty() && timeout <= timeout.zero()) return Dispatch(false);
  const timespec wait = PollWait(timeout);
  // The poll writes its results into the set, where Dispatch reads them.
  const int ready = ppoll(watched.data(), watched.size(), &wait, nullptr);
  // On a timeout or a failed poll no results are read, but deferred calls and due timers still
  // run.
  Dispatch(ready > 0);
}

}  // namespace sorami
