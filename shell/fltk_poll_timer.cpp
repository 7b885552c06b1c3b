#include "shell/fltk_poll_timer.h"

#include <FL/Fl.H>

namespace sorami {

FltkPollTimer::~FltkPollTimer() {
  Stop();
}

void FltkPollTimer::Start() {
  running_ = true;
  if (inTick_) return;
  Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
  Fl::add_timeout(kPeriodSeconds, &FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Stop() {
  running_ = false;
  if (inTick_) return;
  Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Elapsed(void* self) {
  auto* timer = static_cast<FltkPollTimer*>(self);
  // FLTK has taken the elapsed timeout off its list; the tick decides whether
  // a new period begins, and by default the timer keeps repeating.
  timer->inTick_ = true;
  if (timer->tick_) timer->tick_();
  timer->inTick_ = false;
  if (timer->running_) Fl::add_timeout(kPeriodSeconds, &FltkPollTimer::Elapsed, self);
}

}  // namespace sorami
