// Timer1 as the core drives it: the platform's timer, plus what a mixer's
// announcement of an outside change must know to keep the poll rule.
#pragma once

#include "core/ports.h"

namespace sorami {

class PollSchedule {
 public:
  explicit PollSchedule(PollTimer& timer) : timer_(timer) {}

  void Stop() {
    timer_.Stop();
    running_ = false;
  }
  // After the user's operation: the next poll, announced or not, waits a full period.
  void StartAfterInput() {
    timer_.Start();
    running_ = true;
    inputSinceTick_ = true;
  }
  // After a poll tick or the load: announcements may be taken at once again.
  void StartAfterTick() {
    timer_.Start();
    running_ = true;
    inputSinceTick_ = false;
  }

  // An announcement arriving while Timer1 is stopped, or within the period
  // that an input restarted, waits for the next tick.
  bool TakesAnnouncementNow() const { return running_ && !inputSinceTick_; }
  bool running() const { return running_; }

 private:
  PollTimer& timer_;
  bool running_ = false;
  bool inputSinceTick_ = false;
};

}  // namespace sorami
