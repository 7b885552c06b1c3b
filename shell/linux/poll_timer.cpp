#include "shell/linux/poll_timer.h"

namespace sorami {

WaitSetPollTimer::~WaitSetPollTimer() {
  waits_.Remove(*this);
}

void WaitSetPollTimer::Begin(Clock::time_point now) {
  running_ = true;
  due_ = now + kPeriod;
  waits_.SetDeadline(*this, due_);
}

void WaitSetPollTimer::Stop() {
  running_ = false;
  waits_.ClearDeadline(*this);
}

// A repeating timer: the next period begins as this one ends, before the
// tick, which may stop or restart the timer like anyone else.
void WaitSetPollTimer::Wake(Clock::time_point now) {
  if (!running_ || due_ > now) return;
  Begin(now);
  if (tick_) tick_();
}

}  // namespace sorami
