// The poll timer on the Linux shell: ticked by the main loop itself, or lent to
// FLTK's own loops (menus, the about box, a move) with what is left of its
// period. Real FLTK timeouts; no display is needed for them.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/linux/poll_timer.h"

namespace sorami {
namespace {

using Clock = FltkPollTimer::Clock;
using std::chrono::milliseconds;

class PollTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer.OnTick([this] {
      ++ticks;
      lastTick = Clock::now();
    });
  }

  // FLTK's own loop, as a menu or the about box runs it.
  void RunFltkFor(milliseconds span) {
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) Fl::wait(std::chrono::duration<double>(end - Clock::now()).count());
  }
  bool RunFltkUntilTicks(int wanted) {
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    while (ticks < wanted && Clock::now() < giveUp) Fl::wait(0.1);
    return ticks >= wanted;
  }

  FltkPollTimer timer;
  int ticks = 0;
  Clock::time_point lastTick{};
};

TEST_F(PollTimerTest, LentItTicksInFltksLoopAfterEachWholePeriod) {
  const Clock::time_point started = Clock::now();
  timer.Start();
  ASSERT_TRUE(RunFltkUntilTicks(2));
  EXPECT_GE(lastTick - started, milliseconds(1000));
  timer.Stop();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(ticks, 2);
}

TEST_F(PollTimerTest, TakenBackOnlyTheMainLoopTicksIt) {
  timer.Start();
  timer.TakeBack();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(ticks, 0) << "FLTK still held the timeout";

  const Clock::time_point fired = Clock::now();
  timer.Fire();
  EXPECT_EQ(ticks, 1);
  EXPECT_GE(timer.due() - fired, milliseconds(500)) << "the tick begins a whole period";

  timer.Stop();
  timer.Fire();
  EXPECT_EQ(ticks, 1) << "a stopped timer does not tick";
}

TEST_F(PollTimerTest, LendingKeepsThePeriodThatRuns) {
  timer.Start();
  const Clock::time_point due = timer.due();
  timer.TakeBack();
  std::this_thread::sleep_for(milliseconds(600));  // the period has ended meanwhile
  timer.LendToFltk();
  Fl::wait(0.0);
  EXPECT_EQ(ticks, 1) << "lending began the period again";
  EXPECT_GE(lastTick, due);
}

TEST_F(PollTimerTest, TheTicksOwnStopAndStartBeginOnePeriod) {
  timer.OnTick([this] {
    timer.Stop();  // as the poll tick pauses the timer around its reads
    ++ticks;
    timer.Start();
  });
  timer.Start();
  ASSERT_TRUE(RunFltkUntilTicks(1));
  timer.TakeBack();
  const Clock::time_point due = timer.due();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(ticks, 1) << "a second timeout was left with FLTK";
  EXPECT_EQ(timer.due(), due);
  timer.Fire();
  EXPECT_EQ(ticks, 2);
}

TEST_F(PollTimerTest, StoppedWhileTakenBackFltkDoesNotTickItWhenLent) {
  timer.Start();
  timer.TakeBack();
  timer.Stop();
  timer.LendToFltk();
  RunFltkFor(milliseconds(700));
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace sorami
