// FLTK's own loops (menus, the about box, a move) on the wait set: its
// descriptors wake their waiters in FLTK's wait, and its deadlines (the poll
// timer's among them) become FLTK's timeouts. Real FLTK waits; no display is
// needed for them.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/linux/fltk_waits.h"
#include "platform/linux/wait_set.h"
#include "shell/linux/poll_timer.h"
#include "tests/support/test_pipe.h"

namespace sorami {
namespace {

using Clock = WaitSet::Clock;
using std::chrono::milliseconds;

// A pipe whose waiter drains it as it wakes.
struct PipeWaiter final : Waiter {
  testing::TestPipe pipe;
  int wakes = 0;
  std::function<void()> onWake;
  std::vector<pollfd> Readable() const { return {pipe.Readable()}; }
  void Put() const { pipe.Put(); }
  void Wake(Clock::time_point) override {
    ++wakes;
    pipe.Drain();
    if (onWake) onWake();
  }
};

// FLTK's own loop, as a menu or the about box runs it.
void RunFltkFor(milliseconds span) {
  const Clock::time_point end = Clock::now() + span;
  while (Clock::now() < end) Fl::wait(std::chrono::duration<double>(end - Clock::now()).count());
}

bool RunFltkUntil(const std::function<bool()>& done) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
  while (!done() && Clock::now() < giveUp) Fl::wait(0.1);
  return done();
}

class FltkWaitsTest : public ::testing::Test {
 protected:
  WaitSet waits;
  std::unique_ptr<FltkWaits> fltk = std::make_unique<FltkWaits>(waits);
};

TEST_F(FltkWaitsTest, ThePollTimerTicksInFltksLoopAfterEachWholePeriod) {
  WaitSetPollTimer timer(waits);
  int ticks = 0;
  Clock::time_point lastTick{};
  timer.OnTick([&] {
    ++ticks;
    lastTick = Clock::now();
  });
  const Clock::time_point started = Clock::now();
  timer.Start();
  ASSERT_TRUE(RunFltkUntil([&] { return ticks >= 2; }));
  EXPECT_GE(lastTick - started, 2 * WaitSetPollTimer::kPeriod);
  timer.Stop();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(ticks, 2);
}

TEST_F(FltkWaitsTest, TheTicksOwnStopAndStartLeaveOnePeriod) {
  WaitSetPollTimer timer(waits);
  int ticks = 0;
  timer.OnTick([&] {
    timer.Stop();  // as the poll tick pauses the timer around its reads
    ++ticks;
    timer.Start();
  });
  timer.Start();
  ASSERT_TRUE(RunFltkUntil([&] { return ticks >= 1; }));
  RunFltkFor(milliseconds(250));
  EXPECT_EQ(ticks, 1) << "FLTK ticked it again before its period had run";
  ASSERT_TRUE(RunFltkUntil([&] { return ticks >= 2; }));
}

TEST_F(FltkWaitsTest, DescriptorsWakeTheirWaitersInFltksLoopWhileTheyAreInTheSet) {
  PipeWaiter mixer, x;
  waits.Describe(mixer, mixer.Readable());
  // FLTK reads these itself: the set does not give them to it.
  waits.Describe(x, x.Readable(), WaitSet::Followed::No);
  mixer.Put();
  x.Put();
  ASSERT_TRUE(RunFltkUntil([&] { return mixer.wakes > 0; }));
  EXPECT_EQ(mixer.wakes, 1);
  EXPECT_EQ(x.wakes, 0);

  waits.Describe(mixer, std::vector<pollfd>{});
  mixer.Put();
  RunFltkFor(milliseconds(200));
  EXPECT_EQ(mixer.wakes, 1) << "FLTK still watched a descriptor the set had let go";
}

TEST_F(FltkWaitsTest, ADeadlineSetInsideFltksWaitIsKeptByTheNextWait) {
  PipeWaiter mixer;
  PipeWaiter later;
  waits.Describe(mixer, mixer.Readable());
  // As a reconnect timer that an announcement starts.
  mixer.onWake = [&] { waits.SetDeadline(later, Clock::now() + milliseconds(50)); };
  later.onWake = [&] { waits.ClearDeadline(later); };
  mixer.Put();
  ASSERT_TRUE(RunFltkUntil([&] { return later.wakes > 0; }));
  RunFltkFor(milliseconds(200));
  EXPECT_EQ(later.wakes, 1);
}

TEST_F(FltkWaitsTest, ItsEndTakesTheSetOutOfFltksHands) {
  PipeWaiter mixer;
  waits.Describe(mixer, mixer.Readable());
  WaitSetPollTimer timer(waits);
  int ticks = 0;
  timer.OnTick([&] { ++ticks; });
  timer.Start();
  fltk.reset();
  mixer.Put();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(mixer.wakes, 0);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace sorami
