/*
 * Mirrors a wait set into FLTK: descriptors become FLTK handlers as they enter the set, and its
 * earliest deadline becomes a single FLTK timeout. A ready descriptor wakes its own waiter
 * directly, while the timeout lets the set pick out whoever is due.
 */
#include "platform/linux/fltk_waits.h"

#include <FL/Fl.H>

#include <chrono>
#include <optional>

namespace sorami {
namespace {

using Clock = WaitSet::Clock;

int FltkEvents(short events) {
  return ((events & POLLIN) ? FL_READ : 0) | ((events & POLLOUT) ? FL_WRITE : 0);
}

}  // namespace

FltkWaits::FltkWaits(WaitSet& waits) : waits_(waits) {
  // Descriptors already in the set are passed to Watch during this call, so waiters added earlier
  // are covered too.
  waits_.Follow(this);
  Fl::add_check(&FltkWaits::BeforeWait, this);
}

FltkWaits::~FltkWaits() {
  Fl::remove_check(&FltkWaits::BeforeWait, this);
  Fl::remove_timeout(&FltkWaits::Due, this);
  waits_.Follow(nullptr);
}

void FltkWaits::Watch(const pollfd& fd, Waiter& waiter) {
  // An entry asking for neither POLLIN nor POLLOUT maps to 0 and is not registered; Unwatch makes
  // the same test.
  if (const int when = FltkEvents(fd.events)) Fl::add_fd(fd.fd, when, &FltkWaits::Ready, &waiter);
}

void FltkWaits::Unwatch(const pollfd& fd, Waiter&) {
  if (const int when = FltkEvents(fd.events)) Fl::remove_fd(fd.fd, when);
}

// FLTK runs its checks after its timeouts and before it sleeps: the deadline
// is the one that the callbacks so far have left.
void FltkWaits::BeforeWait(void* self) {
  const FltkWaits& waits = *static_cast<FltkWaits*>(self);
  // Dropping the previous timeout first keeps at most one pending, and none once the set has no
  // deadline.
  Fl::remove_timeout(&FltkWaits::Due, self);
  if (const std::optional<Clock::time_point> next = waits.waits_.NextDeadline()) {
    const double seconds = std::chrono::duration<double>(*next - Clock::now()).count();
    Fl::add_timeout(seconds > 0.0 ? seconds : 0.0, &FltkWaits::Due, self);
  }
}

void FltkWaits::Ready(int, void* waiter) {
  static_cast<Waiter*>(waiter)->Wake(Clock::now());
}

void FltkWaits::Due(void* self) {
  static_cast<FltkWaits*>(self)->waits_.Wake(Clock::now());
}

}  // namespace sorami
