// The winmm driver over Wine's real mixer, through a table of calls that
// counts them and can make them fail as a vanished driver does.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "mixer/master_mixer.h"
#include "mixer/win32/winmm_driver.h"
#include "platform/win32/announcements.h"
#include "tests/mixer/heap_counter.h"
#include "tests/support/whole_widget.h"

namespace sorami {
namespace {

// Runs the winmm driver, and the mixer and widget above it, against the real mixer functions
// through a table of wrappers that count their calls in one shared record. While a failure code is
// set in that record, the wrappers other than closing answer it without reaching the system, so a
// test can lose the device and bring it back at a chosen step. Tests take a snapshot of the
// counters and compare differences, which shows how often the driver opens, looks up or reads.
// SetUp clears the record, and Open has to come before Poll or any use of the driver pointer.
struct Calls {
  int open = 0, close = 0, lineInfo = 0, lineControls = 0, getDetails = 0, setDetails = 0;
  DWORD_PTR openCallback = 0;
  DWORD openFlags = 0;
  MMRESULT failure = MMSYSERR_NOERROR;      // what every call answers while set
  MMRESULT openFailure = MMSYSERR_NOERROR;  // what opening answers while set
};
Calls calls;

// Counts and records the arguments before answering a failure, so a test sees what was asked for
// even when opening fails. openFailure stops opening alone and leaves an existing handle usable.
MMRESULT WINAPI CountedOpen(LPHMIXER h, UINT id, DWORD_PTR callback, DWORD_PTR user, DWORD flags) {
  ++calls.open;
  calls.openCallback = callback;
  calls.openFlags = flags;
  if (calls.openFailure) return calls.openFailure;
  if (calls.failure) return calls.failure;
  return mixerOpen(h, id, callback, user, flags);
}
// Closes for real even while failure is set, so a handle given up during a loss is still released.
MMRESULT WINAPI CountedClose(HMIXER h) {
  ++calls.close;
  return mixerClose(h);
}
MMRESULT WINAPI CountedLineInfo(HMIXEROBJ h, LPMIXERLINEA line, DWORD flags) {
  ++calls.lineInfo;
  return calls.failure ? calls.failure : mixerGetLineInfoA(h, line, flags);
}
MMRESULT WINAPI CountedLineControls(HMIXEROBJ h, LPMIXERLINECONTROLSA controls, DWORD flags) {
  ++calls.lineControls;
  return calls.failure ? calls.failure : mixerGetLineControlsA(h, controls, flags);
}
MMRESULT WINAPI CountedGetDetails(HMIXEROBJ h, LPMIXERCONTROLDETAILS details, DWORD flags) {
  ++calls.getDetails;
  return calls.failure ? calls.failure : mixerGetControlDetailsA(h, details, flags);
}
MMRESULT WINAPI CountedSetDetails(HMIXEROBJ h, LPMIXERCONTROLDETAILS details, DWORD flags) {
  ++calls.setDetails;
  return calls.failure ? calls.failure : mixerSetControlDetails(h, details, flags);
}

const WinmmApi kCounted{CountedOpen,         CountedClose,      CountedLineInfo,
                        CountedLineControls, CountedGetDetails, CountedSetDetails};

class WinmmFaultTest : public ::testing::Test {
 protected:
  // The record is global and outlives each test, so counters and failure codes left by the
  // previous one are cleared first. The wrappers pass through to the system's mixer, so without a
  // device the test is skipped.
  void SetUp() override {
    calls = {};
    if (waveOutGetNumDevs() == 0 || mixerGetNumDevs() == 0) {
      GTEST_SKIP() << "no audio output device: start tests/env/start.sh STATE pulse wine and "
                      "source STATE/env.sh";
    }
  }
  void Open() {
    auto owned = std::make_unique<WinmmMixerDriver>(kCounted);
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    ASSERT_TRUE(mixer->Open());
  }
  // Stops at the first step that fails: when FindVolume fails, nothing is read and mute is not
  // looked up. A full poll is two lookups and two value reads.
  bool Poll() {
    return mixer->FindVolume() && mixer->ReadVolume() && mixer->FindMute() && mixer->ReadMute();
  }

  // Not owned: it points at the driver inside mixer and is valid from Open until mixer is reset.
  WinmmMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;
};

TEST_F(WinmmFaultTest, AnIdlePollOnlyReadsTheTwoValues) {
  Open();
  ASSERT_TRUE(Poll());
  // Taken after one full poll, so the first lookups are already paid for and only repeated work
  // shows in the differences.
  const Calls before = calls;
  const std::size_t allocations = testing::HeapAllocations();
  for (int poll = 0; poll < 5; ++poll) ASSERT_TRUE(Poll());
  EXPECT_EQ(testing::HeapAllocations(), allocations) << "an idle poll allocates nothing";
  EXPECT_EQ(calls.lineInfo, before.lineInfo);
  EXPECT_EQ(calls.lineControls, before.lineControls);
  // Five polls with two reads each, volume and mute, make 10.
  EXPECT_EQ(calls.getDetails, before.getDetails + 10);

  // Each lookup still finds its own control.
  EXPECT_EQ(mixer->FindVolume(), (VolumeRange{0, 65535}));
  EXPECT_EQ(driver->lastFound().dwControlType,
            static_cast<std::uint32_t>(MIXERCONTROL_CONTROLTYPE_VOLUME));
  ASSERT_TRUE(mixer->FindMute());
  EXPECT_EQ(driver->lastFound().dwControlType,
            static_cast<std::uint32_t>(MIXERCONTROL_CONTROLTYPE_MUTE));
}

class LostDriverTest : public WinmmFaultTest, public ::testing::WithParamInterface<MMRESULT> {};

TEST_P(LostDriverTest, IsOpenedAgainAtTheNextLookup) {
  Open();
  ASSERT_TRUE(Poll());
  calls.failure = GetParam();
  EXPECT_FALSE(Poll());
  EXPECT_TRUE(driver->DeviceLost());
  // Counted after the failed poll, so its own attempts to open are left out. Opening fails as well
  // while the code is set, which is why each of the three lookups adds exactly one.
  const int opens = calls.open;
  for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(mixer->FindVolume());
  EXPECT_EQ(calls.open, opens + 3) << "each tick tries to open the device again";
  EXPECT_TRUE(driver->DeviceLost());

  calls.failure = MMSYSERR_NOERROR;
  const Calls before = calls;
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(driver->DeviceLost());
  EXPECT_EQ(calls.open, before.open + 1);
  EXPECT_EQ(calls.lineInfo, before.lineInfo + 1) << "the new handle's line is looked up anew";
  // The line is queried once and serves both lookups; the controls are queried twice, once for
  // volume and once for mute.
  EXPECT_EQ(calls.lineControls, before.lineControls + 2);
}

INSTANTIATE_TEST_SUITE_P(Codes, LostDriverTest,
                         ::testing::Values(MMSYSERR_NODRIVER, MMSYSERR_INVALHANDLE));

TEST_F(WinmmFaultTest, AnyOtherFailureIsNoLossButForgetsTheLookups) {
  Open();
  calls.failure = MIXERR_INVALLINE;
  EXPECT_FALSE(mixer->FindVolume());
  EXPECT_FALSE(driver->DeviceLost()) << "a missing line keeps its fatal message";
  calls.failure = MMSYSERR_NOERROR;
  ASSERT_TRUE(Poll());

  // The poll before this filled the lookups again. A failed read must drop them without counting
  // as a loss, so the next poll asks for the line once more.
  calls.failure = MMSYSERR_ERROR;
  EXPECT_FALSE(mixer->ReadMute());
  EXPECT_FALSE(driver->DeviceLost());
  calls.failure = MMSYSERR_NOERROR;
  const int lineInfo = calls.lineInfo;
  ASSERT_TRUE(Poll());
  EXPECT_EQ(calls.lineInfo, lineInfo + 1);
}

TEST_F(WinmmFaultTest, AnnouncingOpensTheDeviceAgainWithTheWindowAsCallback) {
  Open();
  EXPECT_EQ(calls.openCallback, 0u) << "the start opens as it always did";
  EXPECT_EQ(calls.openFlags, 0u);
  ASSERT_TRUE(Poll());
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Announcements announcements(window);

  driver->AnnounceTo(&announcements);
  EXPECT_EQ(calls.openCallback, reinterpret_cast<DWORD_PTR>(window));
  EXPECT_EQ(calls.openFlags, static_cast<DWORD>(CALLBACK_WINDOW));
  // The record was cleared in SetUp, so this one close is the handle that Open obtained.
  EXPECT_EQ(calls.close, 1) << "the handle without a callback is closed";
  ASSERT_TRUE(Poll());

  // A device that will not open with a callback keeps the handle it has.
  calls.openFailure = MMSYSERR_INVALFLAG;
  driver->AnnounceTo(&announcements);
  EXPECT_EQ(calls.close, 1);
  EXPECT_TRUE(Poll());

  // After a loss the device comes back with the callback.
  calls.openFailure = MMSYSERR_NOERROR;
  calls.failure = MMSYSERR_NODRIVER;
  EXPECT_FALSE(Poll());
  calls.failure = MMSYSERR_NOERROR;
  ASSERT_TRUE(Poll());
  EXPECT_EQ(calls.openCallback, reinterpret_cast<DWORD_PTR>(window));
  // The driver goes before the window and the announcements, because its open handle names the
  // window as callback and it was given the address of the announcements.
  mixer.reset();
  DestroyWindow(window);
}

// The whole widget over the driver: a mixer whose driver is gone is waited
// for, and what it holds shows at the first tick after it returns.
TEST_F(WinmmFaultTest, TheWidgetOutlivesALostMixer) {
  auto owned = std::make_unique<WinmmMixerDriver>(kCounted);
  MasterMixer master(std::move(owned));
  ::sorami::testing::WholeWidget whole;
  ASSERT_TRUE(whole.Open(master));
  // One glyph step is 3276, so 5 * 3276 = 16380 lights glyph 5.
  ASSERT_TRUE(master.WriteVolume(5 * 3276));
  ASSERT_TRUE(whole.Load(master));
  WidgetApp& app = *whole.app;
  EXPECT_TRUE(app.display().glyphVisible[5]);

  calls.failure = MMSYSERR_NODRIVER;
  app.PollTick();
  app.Wheel(WheelStep::Up);
  app.MuteBoxClick(0);
  app.PollTick();
  EXPECT_TRUE(whole.fatal.messages.empty());
  EXPECT_TRUE(app.display().glyphVisible[6]) << "the widget keeps what it shows";

  calls.failure = MMSYSERR_NOERROR;
  app.PollTick();
  EXPECT_TRUE(whole.fatal.messages.empty());
  // The wheel moved the display to 6 during the loss, but the mixer still holds 16380, so the
  // first good tick brings it back to 5.
  EXPECT_TRUE(app.display().glyphVisible[5]) << "the writes made while lost were dropped";
  app.Wheel(WheelStep::Up);
  ASSERT_TRUE(master.FindVolume());
  // One step up from 5 gives 19656. Had the step made during the loss been kept, this would be 7 *
  // 3276.
  EXPECT_EQ(master.ReadVolume(), 6 * 3276) << "and it controls the mixer again";
}

}  // namespace
}  // namespace sorami
