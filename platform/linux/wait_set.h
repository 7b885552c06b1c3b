// What the Linux widget sleeps on between events: every waiter's descriptors
// and deadline in one set. The widget's ppoll takes the descriptors as they
// stand, and FLTK's own loops (the start, menus, the about box, moves) follow
// the set; nobody keeps a copy of it.
#pragma once

#include <poll.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/monotonic_clock.h"

namespace sorami {

// One party to the wait: the display, the mixer, the poll timer.
class Waiter {
 public:
  // One of its descriptors may be ready, or its deadline may have come (it is
  // NOW): it looks for itself, without blocking, so a wake too many is harmless.
  virtual void Wake(MonotonicClock::time_point now) = 0;

 protected:
  ~Waiter() = default;
};

class WaitSet {
 public:
  using Clock = MonotonicClock;

  // Hears of each descriptor as it enters and leaves the set (FLTK's list).
  class Follower {
   public:
    virtual void Watch(const pollfd& fd, Waiter& waiter) = 0;
    virtual void Unwatch(const pollfd& fd, Waiter& waiter) = 0;

   protected:
    ~Follower() = default;
  };
  // Whether the follower hears of a waiter's descriptors: not of those it
  // reads itself (FLTK's X connection).
  enum class Followed { Yes, No };

  WaitSet() = default;
  WaitSet(const WaitSet&) = delete;
  WaitSet& operator=(const WaitSet&) = delete;

  // WAITER's descriptors from now on, in this order, in place of those it had.
  void Describe(Waiter& waiter, std::span<const pollfd> fds, Followed followed = Followed::Yes);
  // The same, written in place: FILL gets room for COUNT entries and returns
  // how many it wrote.
  template <class Fill>
  void Describe(Waiter& waiter, std::size_t count, Fill&& fill, Followed followed = Followed::Yes) {
    const std::span<pollfd> room = MakeRoom(waiter, count, followed);
    Written(waiter, fill(room));
  }
  // When WAITER wants to be woken though no descriptor turns ready.
  void SetDeadline(Waiter& waiter, Clock::time_point due) {
    for (Deadline& deadline : deadlines_) {
      if (deadline.waiter == &waiter) {
        deadline.due = due;
        return;
      }
    }
    AddDeadline(waiter, due);
  }
  // From now on only its descriptors wake it.
  void ClearDeadline(Waiter& waiter);
  // Takes WAITER out: no descriptor, no deadline.
  void Remove(Waiter& waiter);

  // WAITER's descriptors, side by side, with the results of the last poll.
  std::span<pollfd> DescriptorsOf(const Waiter& waiter);
  std::span<const pollfd> DescriptorsOf(const Waiter& waiter) const;
  std::optional<Clock::time_point> DeadlineOf(const Waiter& waiter) const;

  // Every descriptor, for one poll that writes its results here.
  std::span<pollfd> descriptors() { return fds_; }
  // The earliest deadline; nullopt: only a descriptor ends the wait.
  std::optional<Clock::time_point> NextDeadline() const {
    if (deadlines_.empty()) return std::nullopt;
    Clock::time_point next = deadlines_.front().due;
    for (const Deadline& deadline : deadlines_) {
      if (deadline.due < next) next = deadline.due;
    }
    return next;
  }

  // After a wait: wakes, once each, every waiter that the last poll found a
  // descriptor of ready, and every waiter whose deadline is at or before NOW.
  // The poll's results are spent then.
  void Wake(Clock::time_point now);
  // After a wait that found nothing ready: only the deadlines. The idle tick
  // runs through here, so it is written out in the header.
  void WakeDue(Clock::time_point now) {
    std::size_t marked = 0;
    for (Deadline& deadline : deadlines_) {
      if (deadline.due > now) continue;
      deadline.woken = true;
      ++marked;
    }
    // Each round takes the first one still marked, as the one before may
    // have changed the set, or taken others out of it.
    for (; marked > 0; --marked) {
      Deadline* next = deadlines_.data();
      Deadline* const end = next + deadlines_.size();
      while (next != end && !next->woken) ++next;
      if (next == end) return;
      next->woken = false;
      next->waiter->Wake(now);
    }
  }

  // FOLLOWER hears of the descriptors in the set now and of every change;
  // the one before hears them all leave. nullptr: nobody follows.
  void Follow(Follower* follower);

 private:
  // A waiter's descriptors, side by side in fds_ in the order of blocks_.
  struct Block {
    Waiter* waiter = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    Followed followed = Followed::Yes;
    bool woken = false;
  };
  // Only the deadlines set, so that an idle wait looks at the poll timer's alone.
  struct Deadline {
    Waiter* waiter = nullptr;
    Clock::time_point due{};
    bool woken = false;
  };

  Block* BlockOf(const Waiter& waiter);
  const Block* BlockOf(const Waiter& waiter) const;
  Deadline* DeadlineEntry(const Waiter& waiter);
  void AddDeadline(Waiter& waiter, Clock::time_point due);
  // Tells the follower of BLOCK's descriptors: come (true) or gone.
  void Tell(const Block& block, bool come);
  // Resizes WAITER's descriptors to COUNT and returns them to be written.
  std::span<pollfd> MakeRoom(Waiter& waiter, std::size_t count, Followed followed);
  // FILL wrote COUNT of them: the rest goes, and the follower hears of them.
  void Written(Waiter& waiter, std::size_t count);
  // Grows (or shrinks) BLOCK at its end to COUNT descriptors.
  void Resize(Block& block, std::size_t count);
  // The first waiter still marked, unmarked; nullptr when none is.
  Waiter* TakeMarked();

  std::vector<Block> blocks_;
  std::vector<pollfd> fds_;
  std::vector<Deadline> deadlines_;
  Follower* follower_ = nullptr;
};

}  // namespace sorami
