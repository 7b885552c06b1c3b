#include "shell/linux/poll_timer.h"

#include <FL/Fl.H>

namespace sorami {
namespace {

double Seconds(FltkPollTimer::Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

}  // namespace

FltkPollTimer::~FltkPollTimer() {
  Stop();
}

void FltkPollTimer::Start() {
  running_ = true;
  if (lent_) Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
  Schedule();
}

void FltkPollTimer::Stop() {
  running_ = false;
  if (lent_) Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Schedule() {
  due_ = Clock::now() + kPeriod;
  if (lent_) Fl::add_timeout(Seconds(kPeriod), &FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Fire() {
  if (running_ && !lent_) Tick();
}

void FltkPollTimer::LendToFltk() {
  if (lent_) return;
  lent_ = true;
  if (running_) {
    const Clock::duration left = due_ - Clock::now();
    Fl::add_timeout(left > left.zero() ? Seconds(left) : 0.0, &FltkPollTimer::Elapsed, this);
  }
}

void FltkPollTimer::TakeBack() {
  if (!lent_) return;
  lent_ = false;
  Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
}

// FLTK has taken the elapsed timeout off its list.
void FltkPollTimer::Elapsed(void* self) {
  static_cast<FltkPollTimer*>(self)->Tick();
}

// A repeating timer: the next period begins as this one ends, before the
// tick, which may stop or restart the timer like anyone else.
void FltkPollTimer::Tick() {
  Schedule();
  if (tick_) tick_();
}

}  // namespace sorami
