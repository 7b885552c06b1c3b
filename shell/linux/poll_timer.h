// The poll timer on Linux: a 500 ms period that Start always begins afresh,
// kept as a deadline in the wait set, so that the widget's own loop and
// FLTK's loops (the start, menus, the about box, a move) tick it alike.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "core/ports.h"
#include "platform/linux/wait_set.h"

namespace sorami {

class WaitSetPollTimer final : public Waiter, public PollTimer {
 public:
  using Clock = WaitSet::Clock;
  static constexpr std::chrono::milliseconds kPeriod{500};

  explicit WaitSetPollTimer(WaitSet& waits) : waits_(waits) {}
  ~WaitSetPollTimer();
  WaitSetPollTimer(const WaitSetPollTimer&) = delete;
  WaitSetPollTimer& operator=(const WaitSetPollTimer&) = delete;

  void OnTick(std::function<void()> tick) { tick_ = std::move(tick); }
  void Start() override { Begin(Clock::now()); }
  void Stop() override;
  bool running() const { return running_; }
  // When the running timer's next tick is due.
  Clock::time_point due() const { return due_; }
  // Ticks when the period has run by NOW.
  void Wake(Clock::time_point now) override;

 private:
  // A period from NOW.
  void Begin(Clock::time_point now);

  WaitSet& waits_;
  std::function<void()> tick_;
  bool running_ = false;
  Clock::time_point due_{};
};

}  // namespace sorami
