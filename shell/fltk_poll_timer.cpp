#include "shell/fltk_poll_timer.h"

#include <FL/Fl.H>

namespace sorami {

FltkPollTimer::~FltkPollTimer() {
  Stop();
}

void FltkPollTimer::Start() {
  Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
  Fl::add_timeout(kPeriodSeconds, &FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Stop() {
  Fl::remove_timeout(&FltkPollTimer::Elapsed, this);
}

void FltkPollTimer::Elapsed(void* self) {
  auto* timer = static_cast<FltkPollTimer*>(self);
  // Keeps repeating unless the tick stops or restarts the timer itself.
  Fl::repeat_timeout(kPeriodSeconds, &FltkPollTimer::Elapsed, self);
  if (timer->tick_) timer->tick_();
}

}  // namespace sorami
