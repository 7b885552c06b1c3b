#include "mixer/reconnect_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace sorami {
namespace {

using namespace std::chrono_literals;
using Clock = ReconnectPolicy::Clock;

const Clock::time_point t0{};

// A growing wait, as a client of a sound server uses it.
constexpr ReconnectPolicy::Timing kGrowing{.firstDelay = 200ms, .longestDelay = 2s};

// The times at which attempts fall due when every attempt fails, found by
// asking the policy every 10 ms.
std::vector<Clock::duration> AttemptTimes(ReconnectPolicy& policy, Clock::duration until) {
  std::vector<Clock::duration> times;
  for (Clock::time_point now = t0; now - t0 <= until; now += 10ms) {
    if (!policy.AttemptDue(now)) continue;
    times.push_back(now - t0);
    policy.AttemptFailed(now);
  }
  return times;
}

TEST(ReconnectPolicy, AfterALossTheWaitGrowsFromTheFirstDelayToTheLongest) {
  ReconnectPolicy policy(kGrowing);
  policy.Connected(t0);
  EXPECT_FALSE(policy.Waiting());
  EXPECT_FALSE(policy.AttemptDue(t0));
  policy.Lost(t0);
  EXPECT_TRUE(policy.Waiting());
  // At once, then after 0.2, 0.4, 0.8, 1.6 s and from then on every 2 s.
  EXPECT_EQ(
      AttemptTimes(policy, 9s),
      (std::vector<Clock::duration>{0ms, 200ms, 600ms, 1400ms, 3000ms, 5000ms, 7000ms, 9000ms}));
  EXPECT_EQ(policy.UntilAttempt(t0 + 9s), 2s);
  EXPECT_EQ(policy.UntilAttempt(t0 + 12s), Clock::duration::zero());

  policy.Reconnected(t0 + 9s);
  EXPECT_FALSE(policy.Waiting());
  EXPECT_EQ(policy.reconnections(), 1);
  // A new loss starts again from the first delay.
  policy.Lost(t0);
  EXPECT_EQ(AttemptTimes(policy, 700ms), (std::vector<Clock::duration>{0ms, 200ms, 600ms}));
}

TEST(ReconnectPolicy, WithoutADelayEveryAskIsAnAttempt) {
  ReconnectPolicy policy({});
  policy.NotYetConnected(t0);
  EXPECT_TRUE(policy.Waiting());
  for (int ask = 0; ask < 3; ++ask) {
    EXPECT_TRUE(policy.AttemptDue(t0));
    policy.AttemptFailed(t0);
  }
}

TEST(ReconnectPolicy, AReconnectionSettlesByRenewalsButAFirstConnectionDoesNot) {
  ReconnectPolicy policy({.settleTime = 10s, .renewInterval = 400ms});
  policy.Connected(t0);
  EXPECT_FALSE(policy.Settling());
  EXPECT_FALSE(policy.RenewDue(t0 + 1s));

  // A connection made late at the start (no element yet) does not settle.
  policy.NotYetConnected(t0);
  policy.Reconnected(t0);
  EXPECT_FALSE(policy.Settling());

  policy.Lost(t0);
  policy.Reconnected(t0);
  EXPECT_TRUE(policy.Settling());
  EXPECT_FALSE(policy.RenewDue(t0 + 399ms));
  ASSERT_TRUE(policy.RenewDue(t0 + 400ms));
  policy.Renewing(t0 + 400ms);
  EXPECT_TRUE(policy.AttemptDue(t0 + 400ms)) << "a renewal opens anew at once";
  policy.Reconnected(t0 + 400ms);
  EXPECT_TRUE(policy.Settling()) << "a renewal keeps the settling time it had";
  EXPECT_FALSE(policy.RenewDue(t0 + 700ms));
  EXPECT_TRUE(policy.RenewDue(t0 + 9s));
  EXPECT_FALSE(policy.RenewDue(t0 + 10s));
  EXPECT_FALSE(policy.Settling()) << "settled after ten seconds";
  EXPECT_FALSE(policy.RenewDue(t0 + 20s));
}

TEST(ReconnectPolicy, AStoppedDriverWantsNothing) {
  ReconnectPolicy policy(kGrowing);
  policy.Lost(t0);
  policy.Stopped();
  EXPECT_FALSE(policy.Waiting());
  EXPECT_FALSE(policy.AttemptDue(t0 + 1h));
  policy.AttemptFailed(t0);
  policy.Reconnected(t0);
  EXPECT_FALSE(policy.Waiting());
  EXPECT_EQ(policy.reconnections(), 0);
  EXPECT_FALSE(policy.RenewDue(t0 + 1s));
}

}  // namespace
}  // namespace sorami
