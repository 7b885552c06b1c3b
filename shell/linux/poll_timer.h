// The poll timer: a 500 ms period that Start always begins afresh. The main loop runs
// a due tick itself while it sleeps; while FLTK's own loops run (the start,
// menus, the about box, a move), the timer is lent to FLTK as a timeout.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "core/ports.h"
#include "shell/linux/monotonic_clock.h"

namespace sorami {

class FltkPollTimer final : public PollTimer {
 public:
  using Clock = MonotonicClock;
  static constexpr std::chrono::milliseconds kPeriod{500};

  FltkPollTimer() = default;
  ~FltkPollTimer() override;
  FltkPollTimer(const FltkPollTimer&) = delete;
  FltkPollTimer& operator=(const FltkPollTimer&) = delete;

  void OnTick(std::function<void()> tick) { tick_ = std::move(tick); }
  void Start() override;
  void Stop() override;
  bool running() const { return running_; }
  // When the running timer's next tick is due.
  Clock::time_point due() const { return due_; }
  // Runs the due tick now (the main loop's own wake-up).
  void Fire();

  // FLTK's loops tick the timer from here on, with what is left of the period.
  void LendToFltk();
  // The main loop ticks it again; FLTK's timeout goes.
  void TakeBack();

 private:
  static void Elapsed(void* self);
  void Tick();
  void Schedule();
  std::function<void()> tick_;
  bool running_ = false;
  bool lent_ = true;  // the start runs FLTK's loops before the main loop
  Clock::time_point due_{};
};

}  // namespace sorami
