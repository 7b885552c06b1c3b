// Timer1 on FLTK's timeouts: a 500 ms period that Start always begins afresh.
#pragma once

#include <functional>
#include <utility>

#include "core/ports.h"

namespace sorami {

class FltkPollTimer final : public PollTimer {
 public:
  static constexpr double kPeriodSeconds = 0.5;

  FltkPollTimer() = default;
  ~FltkPollTimer() override;
  FltkPollTimer(const FltkPollTimer&) = delete;
  FltkPollTimer& operator=(const FltkPollTimer&) = delete;

  void OnTick(std::function<void()> tick) { tick_ = std::move(tick); }
  void Start() override;
  void Stop() override;
  bool running() const { return running_; }

 private:
  static void Elapsed(void* self);
  std::function<void()> tick_;
  bool running_ = false;
  // Inside the tick, which stops and starts the timer itself: only the last
  // word counts, and FLTK's timeout list is touched once.
  bool inTick_ = false;
};

}  // namespace sorami
