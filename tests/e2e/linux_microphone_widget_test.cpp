// The microphone's widget's hold on its X selection and the output's widget's
// view of it, on a real display: one holder at a time, and the close request
// reaching the holder through the program's wait.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>

#include "platform/linux/wait_set.h"
#include "shell/linux/microphone_widget.h"

namespace sorami {
namespace {

// Sleeps on the set as the program's loop does until DONE, or gives up.
bool WaitUntil(WaitSet& waits, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < end) {
    const auto fds = waits.descriptors();
    if (poll(fds.data(), fds.size(), 100) > 0) waits.Wake(WaitSet::Clock::now());
  }
  return done();
}

TEST(MicrophoneSelection, OneHolderAtATimeWhomTheCloseRequestReaches) {
  Fl::screen_count();  // opens the display
  WaitSet waits;
  XMicrophoneWidget opener(waits);
  ASSERT_FALSE(opener.Running()) << "another holder on the test's own display";
  opener.Close();  // none runs: nothing to ask

  auto first = std::make_unique<MicrophoneClaim>();
  ASSERT_EQ(first->Claim(), MicrophoneClaim::Result::Claimed);
  EXPECT_TRUE(opener.Running());
  MicrophoneClaim second;
  EXPECT_EQ(second.Claim(), MicrophoneClaim::Result::HeldElsewhere);

  int closes = 0;
  first->CloseOn(waits, [&closes] { ++closes; });
  EXPECT_EQ(closes, 0);
  opener.Close();
  EXPECT_TRUE(WaitUntil(waits, [&closes] { return closes > 0; }));
  EXPECT_EQ(closes, 1);
  // A request only: the holder decides, and holds on until its process ends.
  EXPECT_TRUE(opener.Running());

  first.reset();
  EXPECT_TRUE(WaitUntil(waits, [&opener] { return !opener.Running(); }));
  // Free again: the next one takes it.
  MicrophoneClaim third;
  EXPECT_EQ(third.Claim(), MicrophoneClaim::Result::Claimed);
}

}  // namespace
}  // namespace sorami
