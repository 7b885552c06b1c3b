// The pieces of the sound-server driver that no server is needed for: the
// main-loop interface libpulse runs on, the volume mapping and the waits
// between reconnection attempts.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "mixer/pulse/default_device.h"
#include "mixer/pulse/mainloop.h"
#include "mixer/pulse/volume.h"
#include "tests/support/test_pipe.h"

namespace sorami {
namespace {

using namespace std::chrono_literals;

// The array in pa_cvolume has a fixed size, PA_CHANNELS_MAX, so a test may not pass more values
// than that. Entries past the given ones stay zero.
pa_cvolume Channels(std::vector<pa_volume_t> values) {
  pa_cvolume v{};
  v.channels = static_cast<std::uint8_t>(values.size());
  for (std::size_t c = 0; c < values.size(); ++c) v.values[c] = values[c];
  return v;
}

// Copies just the channels in use, so that a comparison with an expected vector ignores the unused
// tail of the array.
std::vector<pa_volume_t> Values(const pa_cvolume& v) {
  return {v.values, v.values + v.channels};
}

TEST(PulseVolume, TheLoudestChannelIsTheMasterVolumeUpToOneHundredPercent) {
  const struct {
    std::vector<pa_volume_t> channels;
    std::int32_t master;
  } cases[] = {
      {{32768, 32768}, 32768},           // 50 %: level 10, as through ALSA
      {{19661, 39322}, 39322},           // a balance set elsewhere: what is heard
      {{0}, 0},                          // mono, silent
      {{98304, 65536}, PA_VOLUME_NORM},  // 150 % shows as the top level
      {{1, 2, 3, 4, 5, 6, 7, 8}, 8},     // every channel counts
  };
  for (const auto& c : cases) EXPECT_EQ(MasterVolume(Channels(c.channels)), c.master);
}

// The loudest channel takes the requested volume, clamped to 0..65536, and the others follow in
// proportion. For {30000, 60000} and 70000 the target becomes 65536, and the left channel 30000 *
// 65536 / 60000 = 32768. With all channels at zero there is no ratio to scale by, so each gets the
// target itself.
TEST(PulseVolume, AWriteScalesEveryChannelAndKeepsTheBalance) {
  const struct {
    std::vector<pa_volume_t> before;
    std::int32_t volume;
    std::vector<pa_volume_t> after;
  } cases[] = {
      {{32768, 16384}, 65536, {65536, 32768}},  // right stays half of left
      {{65536, 65536}, 29484, {29484, 29484}},  // level 9 on a centred sink
      {{0, 0}, 16380, {16380, 16380}},          // silent: no balance to keep
      {{40000, 20000}, 0, {0, 0}},              // level 0
      {{30000, 60000}, 70000, {32768, 65536}},  // above 100 % is 100 %
      {{30000, 60000}, -5, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Values(ScaledTo(Channels(c.before), c.volume)), c.after)
        << "volume " << c.volume << " onto " << c.before[0] << "," << c.before[1];
  }
}

// Reading a level divides and truncates, so a loudest channel just one unit short would show as
// the level below: with a step of 3276, level 9 is 29484, but 29483 / 3276 gives 8. Quieter
// channels may round, even to zero, without changing the level.
TEST(PulseVolume, EveryLevelWrittenReadsBackAsTheSameLevel) {
  constexpr std::int32_t step = kPulseVolumeMax / 20;  // as the widget computes it
  for (const auto& balance :
       {Channels({65536, 65536}), Channels({65536, 21845}), Channels({7, 65536, 300})}) {
    for (std::int32_t level = 0; level <= 20; ++level) {
      // Each level is scaled from the original balance, not from the previous result, since level
      // 0 would wipe out the ratios for the levels after it.
      const std::int32_t read = MasterVolume(ScaledTo(balance, level * step));
      EXPECT_EQ(read / step, level) << "level " << level;
    }
  }
}

TEST(PulseReconnect, ALostServerIsTriedAtOnceThenAfterWaitsGrowingFromAFifthOfASecondToTwo) {
  ReconnectPolicy policy(kPulseReconnectTiming);
  auto now = ReconnectPolicy::Clock::now();
  policy.Connected(now);
  policy.Lost(now);
  EXPECT_EQ(policy.UntilAttempt(now), 0ms);
  // The wait doubles after each failure until the cap: 1600 ms would become 3200 ms, so 2000 ms is
  // used and then stays.
  const std::chrono::milliseconds expected[] = {200ms, 400ms, 800ms, 1600ms, 2000ms, 2000ms};
  for (const auto wait : expected) {
    policy.AttemptFailed(now);
    EXPECT_EQ(policy.UntilAttempt(now), wait);
    // Time is moved by hand to the moment the next attempt falls due, so the test never sleeps.
    now += wait;
  }
  // Back, and lost again: the waits start short again.
  policy.Reconnected(now);
  policy.Lost(now);
  policy.AttemptFailed(now);
  EXPECT_EQ(policy.UntilAttempt(now), 200ms);
}

// A pipe whose reading end the loop watches.
using Pipe = testing::TestPipe;

// Handed to the callbacks as their userdata. Destroy callbacks write here too, so where events are
// left for the loop's destructor to destroy, this must outlive the loop.
struct Seen {
  int io = 0, timers = 0, defers = 0, destroyed = 0;
  pa_io_event_flags_t flags = PA_IO_EVENT_NULL;
};

// Whose descriptors the loop keeps in its own wait set; nobody wakes it there.
struct Nobody final : Waiter {
  // Does nothing because the tests drive the loop themselves through Iterate.
  void Wake(WaitSet::Clock::time_point) override {}
} nobody;

// Gives up silently after five seconds so that a broken loop cannot hang the test run; callers
// therefore check their counts afterwards.
void RunUntil(PulseMainloop& loop, const std::function<bool()>& done) {
  const auto until = PulseMainloop::Clock::now() + 5s;
  while (!done() && PulseMainloop::Clock::now() < until) loop.Iterate(100ms);
}

TEST(PulseMainloop, DescriptorsAreWatchedAsEnabledAndFreedSafelyFromTheirOwnCallback) {
  PulseMainloop loop(nobody);
  pa_mainloop_api* api = loop.api();
  Pipe pipe;
  Seen seen;
  pa_io_event* event = api->io_new(
      api, pipe.fds[0], PA_IO_EVENT_INPUT,
      [](pa_mainloop_api* a, pa_io_event* e, int, pa_io_event_flags_t flags, void* s) {
        auto& got = *static_cast<Seen*>(s);
        ++got.io;
        // Nothing is read from the pipe here, so it stays readable and the next Iterate calls back
        // again.
        got.flags = flags;
        if (got.io == 2) a->io_free(e);  // freed while its own callback runs
      },
      &seen);
  // The destroy callback receives the userdata given to io_new, which is how it reaches the same
  // counters.
  api->io_set_destroy(
      event, [](pa_mainloop_api*, pa_io_event*, void* s) { ++static_cast<Seen*>(s)->destroyed; });
  ASSERT_EQ(loop.descriptors().size(), 1u);
  EXPECT_EQ(loop.descriptors()[0].fd, pipe.fds[0]);
  EXPECT_EQ(loop.descriptors()[0].events, POLLIN);

  // Disabled, it is not polled, and the wait set no longer holds it.
  api->io_enable(event, PA_IO_EVENT_NULL);
  // The entry has to go rather than stay with no events asked for: poll reports POLLHUP and
  // POLLERR regardless, and could wake the loop for a disabled event.
  EXPECT_TRUE(loop.descriptors().empty());
  // Written while the event is disabled; the data waits in the pipe and is reported once the event
  // is enabled again.
  pipe.Put();
  loop.Iterate(50ms);
  EXPECT_EQ(seen.io, 0);

  api->io_enable(event, PA_IO_EVENT_INPUT);
  loop.Iterate(1s);
  EXPECT_EQ(seen.io, 1);
  EXPECT_EQ(seen.flags, PA_IO_EVENT_INPUT);
  loop.Iterate(1s);  // still readable: the second call frees it
  EXPECT_EQ(seen.io, 2);
  EXPECT_EQ(seen.destroyed, 1);
  EXPECT_TRUE(loop.descriptors().empty());
  // The pipe is still readable, so an event that had survived io_free would be called a third time
  // here.
  loop.Iterate(50ms);
  EXPECT_EQ(seen.io, 2);
}

TEST(PulseMainloop, TimersRunOnceWhenDueOnEitherClockAndRepeatOnlyWhenRestarted) {
  PulseMainloop loop(nobody);
  pa_mainloop_api* api = loop.api();
  Seen seen;
  const auto callback = [](pa_mainloop_api* a, pa_time_event* e, const struct timeval*, void* s) {
    auto& got = *static_cast<Seen*>(s);
    if (++got.timers == 1) {
      timeval again{};
      gettimeofday(&again, nullptr);
      // Restarted from inside its own callback. A loop that disarmed the timer only after the
      // callback returned would lose this restart, and the count would stop at 1.
      a->time_restart(e, &again);
    }
  };
  EXPECT_FALSE(loop.deadline().has_value());
  timeval now{};
  gettimeofday(&now, nullptr);
  api->time_new(api, &now, callback, &seen);  // wall clock, due at once
  ASSERT_TRUE(loop.deadline().has_value());
  RunUntil(loop, [&] { return seen.timers == 2; });
  EXPECT_EQ(seen.timers, 2);
  EXPECT_FALSE(loop.deadline().has_value())
      << "a timer that ran and was not restarted waits no more";

  // libpulse's own timers are on the monotonic clock, marked in tv_usec.
  const auto soon = PulseMainloop::Clock::now().time_since_epoch() + 20ms;
  timeval monotonic{};
  monotonic.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(soon).count();
  // Microseconds within a second stay below 1,000,000, far under bit 30, so the mark and the value
  // never overlap: 250000 becomes 1073991824, and clearing the bit gives 250000 back.
  monotonic.tv_usec = static_cast<suseconds_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(soon % 1s).count() | (1 << 30));
  Seen later;
  pa_time_event* timer = api->time_new(
      api, &monotonic,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* s) {
        ++static_cast<Seen*>(s)->timers;
      },
      &later);
  const auto due = loop.deadline();
  ASSERT_TRUE(due.has_value());
  // Cutting to whole microseconds can only move the deadline earlier, so 20 ms is a firm upper
  // bound.
  EXPECT_LE(*due - PulseMainloop::Clock::now(), 20ms);
  // On Linux the monotonic clock counts from boot, so the same number taken as wall-clock time
  // would lie decades in the past.
  EXPECT_GT(*due - PulseMainloop::Clock::now(), -1s) << "read as a wall-clock time";
  RunUntil(loop, [&] { return later.timers == 1; });
  EXPECT_EQ(later.timers, 1);
  api->time_free(timer);
}

TEST(PulseMainloop, AnEnabledDeferredCallMakesTheLoopRunAtOnceUntilDisabled) {
  PulseMainloop loop(nobody);
  pa_mainloop_api* api = loop.api();
  Seen seen;
  pa_defer_event* defer = api->defer_new(
      api,
      [](pa_mainloop_api* a, pa_defer_event* e, void* s) {
        if (++static_cast<Seen*>(s)->defers == 3) a->defer_enable(e, 0);
      },
      &seen);
  // A deferred event is enabled from its creation, without a call to defer_enable.
  ASSERT_TRUE(loop.deadline().has_value());
  EXPECT_LE(*loop.deadline(), PulseMainloop::Clock::now());
  RunUntil(loop, [&] { return !loop.deadline().has_value(); });
  EXPECT_EQ(seen.defers, 3);
  // Enabled again and freed before it can run: the pending call must vanish with its event and
  // leave no deadline behind.
  api->defer_enable(defer, 1);
  api->defer_free(defer);
  EXPECT_FALSE(loop.deadline().has_value());
  loop.Iterate(10ms);
  EXPECT_EQ(seen.defers, 3);
}

TEST(PulseMainloop, InTheWidgetsWaitSetItsDescriptorsAndDeadlineStandBesideTheOthers) {
  struct Display final : Waiter {
    void Wake(WaitSet::Clock::time_point) override {}
  } display;
  Pipe mine, theirs;
  // Declared before the loop, and so destroyed after it, because the loop keeps its entries in
  // this set up to date for as long as it lives.
  WaitSet waits;
  // Described first, so this descriptor holds index 0 and the loop's own follows at index 1.
  waits.Describe(display, std::vector<pollfd>{{theirs.fds[0], POLLIN, 0}});
  PulseMainloop loop(nobody, waits);
  pa_mainloop_api* api = loop.api();
  Seen seen;
  pa_io_event* io = api->io_new(
      api, mine.fds[0], PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* s) {
        ++static_cast<Seen*>(s)->io;
      },
      &seen);
  ASSERT_EQ(waits.descriptors().size(), 2u);
  EXPECT_EQ(waits.descriptors()[1].fd, mine.fds[0]);
  EXPECT_FALSE(waits.NextDeadline());

  // Every change shows in the set at once: events, timers, deferred calls.
  api->io_enable(io, static_cast<pa_io_event_flags_t>(PA_IO_EVENT_INPUT | PA_IO_EVENT_OUTPUT));
  EXPECT_EQ(waits.descriptors()[1].events, POLLIN | POLLOUT);
  api->io_enable(io, PA_IO_EVENT_INPUT);
  timeval inAnHour{};
  gettimeofday(&inAnHour, nullptr);
  // Far enough away not to fall due during the test, so that any nearer deadline must come from
  // the deferred call.
  inAnHour.tv_sec += 3600;
  pa_time_event* timer = api->time_new(
      api, &inAnHour, [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {},
      nullptr);
  EXPECT_EQ(waits.NextDeadline(), loop.deadline());
  pa_defer_event* defer = api->defer_new(
      api, [](pa_mainloop_api* a, pa_defer_event* e, void*) { a->defer_enable(e, 0); }, nullptr);
  ASSERT_TRUE(waits.NextDeadline());
  EXPECT_LE(*waits.NextDeadline(), PulseMainloop::Clock::now());

  // A look runs what is due and what is ready, from the set's descriptors.
  mine.Put();
  // A zero wait suffices, as the deferred call is already due and the pipe already readable. The
  // deferred call disables itself, which leaves the timer an hour away as the next deadline.
  loop.Iterate(PulseMainloop::Clock::duration::zero());
  EXPECT_EQ(seen.io, 1);
  EXPECT_EQ(waits.NextDeadline(), loop.deadline()) << "the deferred call has run";
  api->defer_free(defer);
  api->time_free(timer);
  EXPECT_FALSE(waits.NextDeadline());

  api->io_free(io);
  // Freeing the loop's last descriptor removes its own entry and leaves the other waiter's in
  // place.
  ASSERT_EQ(waits.descriptors().size(), 1u);
  EXPECT_EQ(waits.descriptors()[0].fd, theirs.fds[0]);
  EXPECT_TRUE(loop.descriptors().empty());
}

TEST(PulseMainloop, EventsLeftAtTheEndAreDestroyedWithTheLoop) {
  Seen seen;
  Pipe pipe;
  {
    // The inner scope ends the loop while the counters and the pipe still exist. Iterate is never
    // called, so destruction may not depend on the events having run.
    PulseMainloop loop(nobody);
    pa_mainloop_api* api = loop.api();
    pa_io_event* io = api->io_new(
        api, pipe.fds[0], PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void*) {}, &seen);
    api->io_set_destroy(
        io, [](pa_mainloop_api*, pa_io_event*, void* s) { ++static_cast<Seen*>(s)->destroyed; });
    pa_defer_event* defer = api->defer_new(
        api, [](pa_mainloop_api*, pa_defer_event*, void*) {}, &seen);
    api->defer_set_destroy(defer, [](pa_mainloop_api*, pa_defer_event*, void* s) {
      ++static_cast<Seen*>(s)->destroyed;
    });
  }
  // One for the descriptor and one for the deferred call; a destroy callback skipped or run twice
  // would change the sum.
  EXPECT_EQ(seen.destroyed, 2);
}

}  // namespace
}  // namespace sorami
