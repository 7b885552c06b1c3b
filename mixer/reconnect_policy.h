// When a driver whose connection went away tries again, and when a fresh
// connection is renewed while the returning server may still be settling.
// It only decides; the driver opens and drops its connection itself and
// tells the policy what happened. Time is passed in, so tests need no clock.
#pragma once

#include <chrono>

namespace sorami {

class ReconnectPolicy {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;

  struct Timing {
    // The wait after the first failed attempt; it doubles after each further
    // one, up to `longestDelay`. Zero: an attempt whenever the driver asks.
    Duration firstDelay{};
    Duration longestDelay{};
    // After a reconnection the server may first show a stand-in output:
    // for this long, a connection older than `renewInterval` is renewed.
    Duration settleTime{};
    Duration renewInterval{};
  };

  explicit ReconnectPolicy(Timing timing) : timing_(timing) {}

  // The driver holds a working connection (opened at its start).
  void Connected(Clock::time_point now);
  // The driver is wanted but has no connection yet (its start found none);
  // what it finds later is no reconnection, so it does not settle.
  void NotYetConnected(Clock::time_point now);
  // The connection turned out broken and was dropped.
  void Lost(Clock::time_point now);
  // A settling connection is dropped to be opened anew at once; the settling
  // goes on.
  void Renewing(Clock::time_point now);
  // An attempt to connect failed: the next one waits longer.
  void AttemptFailed(Clock::time_point now);
  // An attempt (or a renewal) connected.
  void Reconnected(Clock::time_point now);
  // The driver is closed: nothing is wanted any more.
  void Stopped();

  // Wanted and without a connection: the device counts as lost.
  bool Waiting() const { return state_ == State::Waiting; }
  // A reconnection is recent enough to be renewed (RenewDue needs the time).
  bool Settling() const { return settling_; }
  // Without a connection: true when an attempt is due now.
  bool AttemptDue(Clock::time_point now) const;
  // With a connection: true when it should be dropped and opened anew now.
  // Ends the settling once its time is over.
  bool RenewDue(Clock::time_point now);
  // The time until the next attempt (zero when one is due); only while waiting.
  Duration UntilAttempt(Clock::time_point now) const;

  // How many times a connection was made again after a loss or a renewal.
  int reconnections() const { return reconnections_; }

 private:
  enum class State { Stopped, Connected, Waiting };

  Timing timing_;
  State state_ = State::Stopped;
  bool returning_ = false;  // lost since the last connection: settle after the next
  bool settling_ = false;
  Clock::time_point settledAt_{};
  Clock::time_point connectedAt_{};
  Clock::time_point nextAttempt_{};
  Duration delay_{};
  int reconnections_ = 0;
};

}  // namespace sorami
