/*
 * Moves between stopped, connected and waiting as the driver reports events, and answers its
 * timing questions from the stored time points. A loss makes an attempt due at once, failures push
 * the next one back, and Reconnected ends the wait. After a loss it also starts a settling period,
 * in which RenewDue asks for renewals.
 */
#include "mixer/reconnect_policy.h"

#include <algorithm>

namespace sorami {

void ReconnectPolicy::Connected(Clock::time_point now) {
  state_ = State::Connected;
  returning_ = settling_ = false;
  connectedAt_ = now;
  delay_ = Duration::zero();
}

void ReconnectPolicy::NotYetConnected(Clock::time_point now) {
  state_ = State::Waiting;
  returning_ = settling_ = false;
  nextAttempt_ = now;
  delay_ = Duration::zero();
}

void ReconnectPolicy::Lost(Clock::time_point now) {
  state_ = State::Waiting;
  returning_ = true;
  settling_ = false;
  nextAttempt_ = now;  // the first attempt at once: a restart is often over already
  delay_ = Duration::zero();
}

// Leaves settling_ and settledAt_ alone, so the Reconnected that follows restarts the connection's
// age without extending the settling period.
void ReconnectPolicy::Renewing(Clock::time_point now) {
  if (state_ != State::Connected) return;
  state_ = State::Waiting;
  nextAttempt_ = now;
  delay_ = Duration::zero();
}

void ReconnectPolicy::AttemptFailed(Clock::time_point now) {
  if (state_ == State::Stopped) return;
  state_ = State::Waiting;
  // Zero marks that nothing has failed yet. With a first delay of 1 s and a longest of 5 s, the
  // waits are 1, 2, 4, 5 and 5 s.
  delay_ =
      delay_ == Duration::zero() ? timing_.firstDelay : std::min(delay_ * 2, timing_.longestDelay);
  nextAttempt_ = now + delay_;
}

void ReconnectPolicy::Reconnected(Clock::time_point now) {
  if (state_ == State::Stopped) return;
  ++reconnections_;
  state_ = State::Connected;
  connectedAt_ = now;
  delay_ = Duration::zero();
  if (returning_) {
    returning_ = false;
    settling_ = true;
    settledAt_ = now + timing_.settleTime;
  }
}

void ReconnectPolicy::Stopped() {
  state_ = State::Stopped;
  returning_ = settling_ = false;
  delay_ = Duration::zero();
}

bool ReconnectPolicy::AttemptDue(Clock::time_point now) const {
  return state_ == State::Waiting && now >= nextAttempt_;
}

bool ReconnectPolicy::RenewDue(Clock::time_point now) {
  if (state_ != State::Connected || !settling_) return false;
  // Tested before the age, so no renewal falls due once the period is over.
  if (now >= settledAt_) {
    settling_ = false;
    return false;
  }
  return now - connectedAt_ >= timing_.renewInterval;
}

ReconnectPolicy::Duration ReconnectPolicy::UntilAttempt(Clock::time_point now) const {
  if (state_ != State::Waiting || now >= nextAttempt_) return Duration::zero();
  return nextAttempt_ - now;
}

}  // namespace sorami
