// The poll timer as the core drives it: the platform's timer, plus what a mixer's
// announcement of an outside change must know to keep the poll rule.
#pragma once

#include "core/ports.h"

namespace sorami {

class PollSchedule {
 public:
  explicit PollSchedule(PollTimer& timer) : timer_(timer) {}

  void Stop() {
    running_ = false;
    if (!inTick_) timer_.Stop();
  }
  // After the user's operation: the next poll, announced or not, waits a full
  // period; but not the announcements after a choice made while it was stopped.
  void StartAfterInput() { Start(/*afterInput=*/!choiceWhileStopped_); }
  // After a poll tick or the load: announcements may be taken at once again.
  void StartAfterTick() { Start(/*afterInput=*/false); }

  // The user chose what the widget shows (an output, in the menu). The hold
  // on announcements is there so that no poll moves the knob under the
  // user's hand; nothing is under it now, and what was chosen must show as
  // soon as the system announces it, not a period later. The poll timer
  // keeps its period; an input after the choice holds announcements again.
  void Chose() {
    if (running_) {
      inputSinceTick_ = false;
    } else {
      choiceWhileStopped_ = true;  // the restart that ends the menu's press
    }
  }

  // An announcement that was not taken waits for the next poll, or for the
  // schedule to take announcements again (after a choice), whichever first.
  void Held() { announcementHeld_ = true; }
  void Polled() { announcementHeld_ = false; }
  bool HeldAnnouncementDue() const { return announcementHeld_ && TakesAnnouncementNow(); }

  // The poll timer's own tick, for its length. A repeating timer that fired has begun
  // its next period already, so a stop and restart inside the tick leave the
  // platform's timer alone; only a tick that ends stopped stops it.
  class Tick {
   public:
    explicit Tick(PollSchedule& schedule) : schedule_(schedule) { schedule_.inTick_ = true; }
    ~Tick() {
      schedule_.inTick_ = false;
      if (!schedule_.running_) schedule_.timer_.Stop();
    }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;

   private:
    PollSchedule& schedule_;
  };

  // An announcement arriving while the poll timer is stopped, or within the period
  // that an input restarted, waits for the next tick.
  bool TakesAnnouncementNow() const { return running_ && !inputSinceTick_; }
  bool running() const { return running_; }
  bool ticking() const { return inTick_; }

 private:
  void Start(bool afterInput) {
    running_ = true;
    inputSinceTick_ = afterInput;
    choiceWhileStopped_ = false;
    if (!inTick_) timer_.Start();
  }

  PollTimer& timer_;
  bool running_ = false;
  bool inputSinceTick_ = false;
  bool inTick_ = false;
  bool choiceWhileStopped_ = false;
  bool announcementHeld_ = false;
};

}  // namespace sorami
