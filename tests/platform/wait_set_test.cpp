// The Linux widget's one wait: descriptors and deadlines side by side, the
// follower that keeps FLTK's list in step, who is woken after a poll, and the
// poll timer kept in it. Real pipes and ppoll; no display, no sound server.
#include "platform/linux/wait_set.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/poll_wait.h"
#include "shell/linux/poll_timer.h"
#include "tests/support/test_pipe.h"

namespace sorami {
namespace {

using Clock = WaitSet::Clock;
using std::chrono::milliseconds;

using Pipe = testing::TestPipe;

// Drives a WaitSet by hand, with waiters that count their wakes and pipes that a test makes
// readable, then with the poll timer as a waiter of the same set. Wake acts on the results of the
// last poll and on deadlines, WakeDue on deadlines alone. Both take the time as an argument, so
// many deadline checks need no sleeping; two timer tests really wait in ppoll. The onWake hook
// runs inside a wake, which lets a test change the set while it is going through its waiters.
struct Counted final : Waiter {
  int wakes = 0;
  std::function<void()> onWake;
  void Wake(Clock::time_point) override {
    ++wakes;
    if (onWake) onWake();
  }
};

// What a follower heard, as "+fd" and "-fd".
struct Heard final : WaitSet::Follower {
  std::vector<std::string> lines;
  void Watch(const pollfd& fd, Waiter&) override { lines.push_back("+" + std::to_string(fd.fd)); }
  void Unwatch(const pollfd& fd, Waiter&) override { lines.push_back("-" + std::to_string(fd.fd)); }
};

// Keeps the order of the set, which the tests compare too; pollfd itself has no equality to
// compare with.
std::vector<int> Fds(std::span<const pollfd> fds) {
  std::vector<int> numbers;
  for (const pollfd& fd : fds) numbers.push_back(fd.fd);
  return numbers;
}

std::string Line(const char* sign, int fd) {
  return sign + std::to_string(fd);
}

// One poll of the whole set that returns at once, as after a wake-up.
int PollNow(WaitSet& waits) {
  // The poll writes its results into the set's own entries through this span, and the next Wake
  // finds them there.
  const std::span<pollfd> fds = waits.descriptors();
  return poll(fds.data(), fds.size(), 0);
}

TEST(WaitSet, DescriptorsStandSideBySideAndTheFollowerHearsEachChange) {
  WaitSet waits;
  Counted a, b, display;
  Pipe one, two, three, own;
  Heard heard;
  waits.Describe(a, std::vector<pollfd>{one.Readable(), two.Readable()});
  waits.Describe(display, std::vector<pollfd>{own.Readable()}, WaitSet::Followed::No);
  waits.Follow(&heard);
  EXPECT_EQ(heard.lines, (std::vector{Line("+", one.fds[0]), Line("+", two.fds[0])}))
      << "what is there already; never what the follower reads itself";

  heard.lines.clear();
  waits.Describe(b, std::vector<pollfd>{three.Readable()});
  // Describing a again replaces its whole list: the follower hears both old descriptors leave
  // before the new one comes, even though two is in both lists. In the set, a keeps its place in
  // front of display and b.
  waits.Describe(a, std::vector<pollfd>{two.Readable()});
  EXPECT_EQ(Fds(waits.descriptors()), (std::vector{two.fds[0], own.fds[0], three.fds[0]}));
  EXPECT_EQ(Fds(waits.DescriptorsOf(b)), std::vector{three.fds[0]});
  EXPECT_EQ(heard.lines, (std::vector{Line("+", three.fds[0]), Line("-", one.fds[0]),
                                      Line("-", two.fds[0]), Line("+", two.fds[0])}));

  // Written in place: what the filler did not write does not stay.
  heard.lines.clear();
  waits.Describe(b, 3, [&](std::span<pollfd> room) {
    EXPECT_EQ(room.size(), 3u);
    room[0] = one.Readable();
    // The returned count decides what stays: of the three places offered, only the first becomes
    // b's descriptor.
    return std::size_t{1};
  });
  EXPECT_EQ(Fds(waits.descriptors()), (std::vector{two.fds[0], own.fds[0], one.fds[0]}));
  EXPECT_EQ(heard.lines, (std::vector{Line("-", three.fds[0]), Line("+", one.fds[0])}));

  heard.lines.clear();
  waits.Remove(a);
  // Ending the follow takes leave of what is still followed, here b's descriptor, but removes
  // nothing from the set. The display's own descriptor was never announced, so it is not heard now
  // either.
  waits.Follow(nullptr);
  EXPECT_EQ(heard.lines, (std::vector{Line("-", two.fds[0]), Line("-", one.fds[0])}));
  EXPECT_EQ(Fds(waits.descriptors()), (std::vector{own.fds[0], one.fds[0]}));
  EXPECT_TRUE(waits.DescriptorsOf(a).empty());
}

TEST(WaitSet, TheNextDeadlineIsTheEarliestOfThoseSet) {
  WaitSet waits;
  Counted a, b;
  const Clock::time_point now = Clock::now();
  EXPECT_FALSE(waits.NextDeadline());
  waits.SetDeadline(a, now + milliseconds(500));
  waits.SetDeadline(b, now + milliseconds(20));
  EXPECT_EQ(waits.NextDeadline(), now + milliseconds(20));
  // A second deadline replaces the first, so b no longer counts at 20 ms and a's 500 ms becomes
  // the earliest.
  waits.SetDeadline(b, now + milliseconds(900));
  EXPECT_EQ(waits.NextDeadline(), now + milliseconds(500));
  waits.ClearDeadline(a);
  EXPECT_EQ(waits.NextDeadline(), now + milliseconds(900));
  EXPECT_FALSE(waits.DeadlineOf(a));
  waits.Remove(b);
  EXPECT_FALSE(waits.NextDeadline());
}

TEST(WaitSet, AWakeComesOnceToEachWaiterThatIsReadyOrDue) {
  WaitSet waits;
  Counted twoReady, idle, due, later, readyAndDue;
  Pipe one, two, three, four;
  waits.Describe(twoReady, std::vector<pollfd>{one.Readable(), two.Readable()});
  waits.Describe(idle, std::vector<pollfd>{three.Readable()});
  waits.Describe(readyAndDue, std::vector<pollfd>{four.Readable()});
  // One fixed time serves the whole test: due falls exactly on it, which counts as due, and later
  // lies 1 ms beyond it.
  const Clock::time_point now = Clock::now();
  waits.SetDeadline(due, now);
  waits.SetDeadline(later, now + milliseconds(1));
  waits.SetDeadline(readyAndDue, now - milliseconds(1));
  one.Put();
  two.Put();
  four.Put();

  // Three of the four pipes hold a byte. Nothing reads them, so they stay readable for the rest of
  // the test.
  ASSERT_EQ(PollNow(waits), 3);
  waits.Wake(now);
  EXPECT_EQ(twoReady.wakes, 1);
  EXPECT_EQ(idle.wakes, 0);
  EXPECT_EQ(due.wakes, 1);
  EXPECT_EQ(later.wakes, 0);
  EXPECT_EQ(readyAndDue.wakes, 1);

  // The poll's results are spent: without a new poll only the deadlines count.
  waits.Wake(now);
  EXPECT_EQ(twoReady.wakes, 1);
  // A wake does not clear a deadline. A waiter that neither moves nor clears its own is woken
  // again each time, as here.
  EXPECT_EQ(due.wakes, 2);
  EXPECT_EQ(readyAndDue.wakes, 2);
  // This reaches the deadline of later exactly, so it wakes for the first time.
  waits.WakeDue(now + milliseconds(1));
  EXPECT_EQ(twoReady.wakes, 1) << "a wait that ran out looks at no descriptor";
  EXPECT_EQ(due.wakes, 3);
  EXPECT_EQ(later.wakes, 1);
}

TEST(WaitSet, WaitersMayChangeTheSetAsTheyWake) {
  for (const bool polled : {true, false}) {
    SCOPED_TRACE(polled ? "after a poll" : "after a wait that ran out");
    WaitSet waits;
    Counted first, second, third;
    Pipe pipe;
    const Clock::time_point now = Clock::now();
    // All three are due at the same moment, so the second is already due when the first removes
    // it.
    for (Counted* waiter : {&first, &second, &third}) waits.SetDeadline(*waiter, now);
    // The first takes the second out, moves its own deadline on and brings a
    // descriptor in; the third wakes all the same, and the second not at all.
    first.onWake = [&] {
      waits.Remove(second);
      waits.SetDeadline(first, now + milliseconds(500));
      waits.Describe(first, std::vector<pollfd>{pipe.Readable()});
    };
    // Without this the third's deadline would stay at now and be the earliest, hiding the 500 ms
    // checked below.
    third.onWake = [&] { waits.ClearDeadline(third); };
    if (polled) {
      waits.Wake(now);
    } else {
      waits.WakeDue(now);
    }
    EXPECT_EQ(first.wakes, 1);
    EXPECT_EQ(second.wakes, 0);
    EXPECT_EQ(third.wakes, 1);
    EXPECT_EQ(waits.NextDeadline(), now + milliseconds(500));
    EXPECT_EQ(Fds(waits.descriptors()), std::vector{pipe.fds[0]});
  }
}

class WaitSetPollTimerTest : public ::testing::Test {
 protected:
  WaitSet waits;
  // Declared after the set it refers to, so it is destroyed first and can still take itself out of
  // it.
  WaitSetPollTimer timer{waits};
  int ticks = 0;
};

TEST_F(WaitSetPollTimerTest, ItTicksWhenItsPeriodHasRunAndBeginsTheNextFromTheWake) {
  timer.OnTick([this] { ++ticks; });
  const Clock::time_point before = Clock::now();
  timer.Start();
  ASSERT_TRUE(waits.NextDeadline());
  const Clock::time_point due = *waits.NextDeadline();
  EXPECT_EQ(due, timer.due());
  EXPECT_GE(due - before, WaitSetPollTimer::kPeriod);

  // One nanosecond early is not due yet; the deadline itself is the first moment that ticks.
  waits.WakeDue(due - std::chrono::nanoseconds(1));
  EXPECT_EQ(ticks, 0);
  const Clock::time_point late = due + milliseconds(3);
  waits.WakeDue(late);
  EXPECT_EQ(ticks, 1);
  // The next period counts from the time of the wake, not from the missed deadline: 3 ms late now
  // puts the next tick 3 ms later too.
  EXPECT_EQ(waits.NextDeadline(), late + WaitSetPollTimer::kPeriod);

  timer.Stop();
  EXPECT_FALSE(waits.NextDeadline());
  timer.Wake(late + std::chrono::hours(1));
  EXPECT_EQ(ticks, 1) << "a stopped timer does not tick, however it is woken";
}

TEST_F(WaitSetPollTimerTest, TheTicksOwnStopAndStartLeaveOnePeriod) {
  timer.OnTick([this] {
    timer.Stop();  // as the poll tick pauses the timer around its reads
    ++ticks;
    timer.Start();
  });
  timer.Start();
  const timespec period = PollWait(timer.due() - Clock::now());
  // With no descriptors ppoll is a plain sleep, and 0 means the time ran out. The wait is real
  // because Start, called inside the tick, sets its deadline from the clock.
  ASSERT_EQ(ppoll(nullptr, 0, &period, nullptr), 0);
  const Clock::time_point wake = Clock::now();
  waits.WakeDue(wake);
  EXPECT_EQ(ticks, 1);
  ASSERT_TRUE(waits.NextDeadline());
  EXPECT_GE(*waits.NextDeadline() - wake, WaitSetPollTimer::kPeriod);
  waits.WakeDue(Clock::now());
  EXPECT_EQ(ticks, 1) << "one deadline only, not one per start";
}

TEST_F(WaitSetPollTimerTest, ALoopOnTheSetTicksItAfterEachWholePeriod) {
  Clock::time_point lastTick{};
  timer.OnTick([&] {
    ++ticks;
    lastTick = Clock::now();
  });
  const Clock::time_point started = Clock::now();
  timer.Start();
  while (ticks < 2) {
    // The time left is worked out anew on each turn, so a turn that ends a little early ticks
    // nothing and simply waits for the rest.
    const timespec left = PollWait(*waits.NextDeadline() - Clock::now());
    const std::span<pollfd> fds = waits.descriptors();
    ASSERT_EQ(ppoll(fds.data(), fds.size(), &left, nullptr), 0);
    waits.WakeDue(Clock::now());
  }
  // The second period starts at the first tick's wake, so two ticks take at least two whole
  // periods, however late the first came.
  EXPECT_GE(lastTick - started, 2 * WaitSetPollTimer::kPeriod);
}

TEST(WaitSetPollTimer, LeavesTheSetWithItsEnd) {
  WaitSet waits;
  {
    WaitSetPollTimer timer(waits);
    // Still running when the block ends, so its destructor has to remove the deadline; otherwise a
    // later wake would call a timer that no longer exists.
    timer.Start();
    EXPECT_TRUE(waits.NextDeadline());
  }
  EXPECT_FALSE(waits.NextDeadline());
}

}  // namespace
}  // namespace sorami
