/*
 * Runs the sound server's connection from two kinds of loop. The main loop takes its descriptors
 * and deadline and dispatches directly. For FLTK's own loops, Check copies both into FLTK's
 * handlers and timeout, whose callbacks then dispatch. Each side remembers the generation it last
 * took, so one side's update never hides a change from the other.
 */
#include "shell/fltk_pulse_watch.h"

#include <FL/Fl.H>

#include <cerrno>
#include <chrono>

namespace sorami {

FltkPulseWatch::FltkPulseWatch(PulseMainloop& loop) : loop_(loop) {
  Fl::add_check(&FltkPulseWatch::Check, this);
}

FltkPulseWatch::~FltkPulseWatch() {
  Fl::remove_check(&FltkPulseWatch::Check, this);
  Fl::remove_timeout(&FltkPulseWatch::Due, this);
  for (const int fd : registeredFds_) Fl::remove_fd(fd);
}

void FltkPulseWatch::AppendDescriptors(std::vector<pollfd>& watched) {
  const std::span<const pollfd> own = loop_.descriptors();
  watched.insert(watched.end(), own.begin(), own.end());
  // Recorded only here, so DescriptorsChanged stays true until the new descriptors have really
  // been appended.
  appended_ = loop_.generation();
}

std::optional<MonotonicClock::time_point> FltkPulseWatch::deadline() {
  const std::optional<PulseMainloop::Clock::time_point> due = loop_.deadline();
  if (!due) return std::nullopt;
  // Both clocks are the system's monotonic one.
  return MonotonicClock::time_point(
      std::chrono::duration_cast<MonotonicClock::duration>(due->time_since_epoch()));
}

void FltkPulseWatch::Check(void* self) {
  auto& watch = *static_cast<FltkPulseWatch*>(self);
  if (watch.registered_ != watch.loop_.generation()) {
    // The old ones go first: a new descriptor may reuse an old number, and removing afterwards
    // would drop it.
    for (const int fd : watch.registeredFds_) Fl::remove_fd(fd);
    watch.registeredFds_.clear();
    for (const pollfd& fd : watch.loop_.descriptors()) {
      int when = 0;
      if (fd.events & POLLIN) when |= FL_READ;
      if (fd.events & POLLOUT) when |= FL_WRITE;
      Fl::add_fd(fd.fd, when, &FltkPulseWatch::Readable, self);
      watch.registeredFds_.push_back(fd.fd);
    }
    watch.registered_ = watch.loop_.generation();
  }
  // Adding a timeout does not replace an earlier one, so without this each check would leave
  // another pending.
  Fl::remove_timeout(&FltkPulseWatch::Due, self);
  if (const auto due = watch.deadline()) {
    const auto left = std::chrono::duration<double>(*due - MonotonicClock::now()).count();
    Fl::add_timeout(left > 0 ? left : 0.0, &FltkPulseWatch::Due, self);
  }
}

// FLTK says one descriptor is ready but not for what: one poll of all tells.
void FltkPulseWatch::Readable(int, void* self) {
  static_cast<FltkPulseWatch*>(self)->RunReady();
}

void FltkPulseWatch::Due(void* self) {
  // No descriptors are passed, as only the deadline has come.
  static_cast<FltkPulseWatch*>(self)->loop_.Dispatch({});
}

void FltkPulseWatch::RunReady() {
  const std::span<const pollfd> own = loop_.descriptors();
  polled_.assign(own.begin(), own.end());
  int ready = 0;
  do {
    // A zero timeout keeps this from blocking inside FLTK's callback. If nothing is ready or the
    // poll fails, Dispatch gets an empty span instead of results that say nothing.
    ready = poll(polled_.data(), polled_.size(), 0);
  } while (ready < 0 && errno == EINTR);
  loop_.Dispatch(ready > 0 ? std::span<const pollfd>(polled_) : std::span<const pollfd>());
}

}  // namespace sorami
