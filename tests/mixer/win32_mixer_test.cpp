// The Windows drivers against the real thing: Wine's winmm and Core Audio, which
// reach the PulseAudio null sink of tests/env/start.sh through winepulse.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "mixer/master_mixer.h"
#include "mixer/platform_driver.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/endpoint_outputs.h"
#include "mixer/win32/winmm_driver.h"

namespace sorami {
namespace {

// Runs the winmm and Core Audio drivers on a live output device, some tests through MasterMixer
// and some on the driver itself, and skips them when no wave output or no mixer device is present.
// The fixture opens a mixer on a given driver and remembers the volume and mute it found, then
// writes them back when the test ends. A control is looked up before it is read or written, in the
// fixture as in the tests. The last test asks the platform's chooser for a driver and requires
// that what it writes reads back.
bool HaveAudioOutput() {
  return waveOutGetNumDevs() > 0 && mixerGetNumDevs() > 0;
}

constexpr const char* kNoServer =
    "no audio output device: start tests/env/start.sh STATE pulse wine and source "
    "STATE/env.sh, so that Wine reaches the PulseAudio null sink";

// A mixer on the given driver, opened, whose volume and mute are put back afterwards
// (the sink is shared by every test of the run).
class RealMixerTest : public ::testing::Test {
 protected:
  void OpenWith(std::unique_ptr<MixerDriver> driver) {
    // Taken before the move, after which the unique_ptr is null. The pointer stays valid as long
    // as the mixer that owns the driver.
    driver_ = driver.get();
    mixer_ = std::make_unique<MasterMixer>(std::move(driver));
    ASSERT_TRUE(mixer_->Open());
    ASSERT_TRUE(mixer_->FindVolume());
    // Left empty if the read fails, and the teardown then writes nothing back.
    savedVolume_ = mixer_->ReadVolume();
    ASSERT_TRUE(mixer_->FindMute());
    savedMute_ = mixer_->ReadMute();
  }
  void SetUp() override {
    // The skip returns from this SetUp only, so a derived SetUp has to check IsSkipped itself
    // before opening anything.
    if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  }
  void TearDown() override {
    // The mixer is null when the test was skipped or never got as far as OpenWith, and TearDown
    // runs in both cases.
    if (!mixer_ || !mixer_->IsOpen()) return;
    // Looks the volume up again first, because the test may have left the driver on the mute
    // control.
    if (savedVolume_ && mixer_->FindVolume()) mixer_->WriteVolume(*savedVolume_);
    if (savedMute_ && mixer_->FindMute()) mixer_->WriteMute(*savedMute_);
  }
  MasterMixer& mixer() { return *mixer_; }
  MixerDriver& driver() { return *driver_; }

 private:
  // Not owned: the mixer holds the driver.
  MixerDriver* driver_ = nullptr;
  std::unique_ptr<MasterMixer> mixer_;
  std::optional<std::int32_t> savedVolume_;
  std::optional<bool> savedMute_;
};

class WinmmMixerTest : public RealMixerTest {
 protected:
  void SetUp() override {
    RealMixerTest::SetUp();
    if (IsSkipped()) return;
    OpenWith(std::make_unique<WinmmMixerDriver>());
  }
};

TEST_F(WinmmMixerTest, SpeakersLineHasAFullRangeVolumeAndAMuteControl) {
  auto& winmm = static_cast<WinmmMixerDriver&>(driver());  // as SetUp opened it
  EXPECT_EQ(mixer().FindVolume(), (VolumeRange{0, 65535}));
  const WinmmControlRecord& record = winmm.lastFound();
  EXPECT_EQ(record.dwControlType, static_cast<std::uint32_t>(MIXERCONTROL_CONTROLTYPE_VOLUME));
  EXPECT_EQ(record.lMinimum, 0);
  EXPECT_EQ(record.lMaximum, 65535);
  EXPECT_EQ(record.reserved[10], 0u) << "the spare word beyond the system's record";
  const std::uint32_t volumeId = record.dwControlID;

  ASSERT_TRUE(mixer().FindMute());
  EXPECT_EQ(record.dwControlType, static_cast<std::uint32_t>(MIXERCONTROL_CONTROLTYPE_MUTE));
  EXPECT_NE(record.dwControlID, volumeId);
}

TEST_F(WinmmMixerTest, VolumeWrittenReadsBack) {
  ASSERT_TRUE(mixer().FindVolume());
  // Every level the widget writes (level x 3276), the top and the smallest steps.
  std::vector<std::int32_t> values = {0, 1, 65535, 65534};
  // Level 20 gives 65520, short of 65535, which is why the top of the range is listed separately
  // above.
  for (std::int32_t level = 1; level <= 20; ++level) values.push_back(level * 3276);
  for (const std::int32_t written : values) {
    ASSERT_TRUE(mixer().WriteVolume(written)) << written;
    // Twice: the poll reads the same control again and again.
    for (int poll = 0; poll < 2; ++poll) EXPECT_EQ(mixer().ReadVolume(), written);
  }
}

// What this handle wrote must not hide a change made through another one.
TEST_F(WinmmMixerTest, AChangeMadeElsewhereIsSeen) {
  ASSERT_TRUE(mixer().FindVolume());
  ASSERT_TRUE(mixer().WriteVolume(7 * 3276));
  // A second driver with a handle of its own, moving the volume from 22932 to 9828 behind the
  // first one's back.
  MasterMixer other(std::make_unique<WinmmMixerDriver>());
  ASSERT_TRUE(other.Open());
  ASSERT_TRUE(other.FindVolume());
  ASSERT_TRUE(other.WriteVolume(3 * 3276));
  const std::optional<std::int32_t> read = mixer().ReadVolume();
  ASSERT_TRUE(read);
  // One unit of rounding is accepted, so 9827 to 9829 pass; a remembered 22932 would not.
  EXPECT_NEAR(*read, 3 * 3276, 1);
}

TEST_F(WinmmMixerTest, MuteOnThenOffReadsBack) {
  ASSERT_TRUE(mixer().FindMute());
  // The starting state is unknown, so the first write may change nothing; the three after it each
  // flip the switch.
  for (const bool written : {true, false, true, false}) {
    ASSERT_TRUE(mixer().WriteMute(written));
    EXPECT_EQ(mixer().ReadMute(), written);
  }
}

TEST(WinmmMixerDriverTest, CallsOnAClosedDeviceFail) {
  WinmmMixerDriver driver;
  // Markers that no failed read may touch; both are checked again after the calls.
  std::int32_t value = 7;
  bool muted = true;
  EXPECT_FALSE(driver.FindVolume());
  EXPECT_FALSE(driver.FindMute());
  EXPECT_FALSE(driver.ReadVolume(value));
  EXPECT_FALSE(driver.ReadMute(muted));
  EXPECT_FALSE(driver.WriteVolume(0));
  EXPECT_FALSE(driver.WriteMute(false));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(muted);
  // Placed after the closed-device checks, which need no audio output and so run everywhere.
  if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  ASSERT_TRUE(driver.Open());
  ASSERT_TRUE(driver.FindVolume());
  // Closing must also drop the control found just before, or the read below would still succeed.
  driver.Close();
  EXPECT_FALSE(driver.FindVolume());
  EXPECT_FALSE(driver.ReadVolume(value));
  EXPECT_EQ(value, 7);
}

TEST(CoreAudioMixerDriverTest, PresentsTheDefaultEndpointsVolumeAndMute) {
  if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  CoreAudioMixerDriver driver;
  ASSERT_TRUE(driver.Open());
  EXPECT_EQ(driver.FindVolume(), (VolumeRange{0, 65535}));
  std::int32_t value = -1;
  ASSERT_TRUE(driver.ReadVolume(value));
  EXPECT_GE(value, 0);
  EXPECT_LE(value, 65535);
  ASSERT_TRUE(driver.FindMute());
  bool muted = false;
  EXPECT_TRUE(driver.ReadMute(muted));

  // A lookup resolves the endpoint again; the reads go on.
  ASSERT_TRUE(driver.FindVolume());
  EXPECT_TRUE(driver.ReadVolume(value));
  EXPECT_FALSE(driver.DeviceLost());

  driver.Close();
  EXPECT_FALSE(driver.FindVolume());
  EXPECT_FALSE(driver.ReadVolume(value));
}

// Has no SetUp of its own: the test must inspect the chosen driver before handing it to the mixer.
class ChosenDriverTest : public RealMixerTest {};

// Whatever the endpoint does here, the driver chosen must be one whose writes land.
TEST_F(ChosenDriverTest, TheChosenDriverTakesVolumeAndMuteWrites) {
  DriverChoice choice = ChoosePlatformMixerDriver();
  std::unique_ptr<MixerDriver> chosen = std::move(choice.driver);
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen->outputChoice(), nullptr) << "the endpoints' outputs go with either driver";
  // Winmm is always made, so Core Audio serves unless it was passed over.
  const char* name = choice.passedOver.empty() ? "coreaudio" : "winmm";
  RecordProperty("driver", name);
  std::printf("chosen mixer driver: %s\n", name);
  OpenWith(std::move(chosen));

  ASSERT_TRUE(mixer().FindVolume());
  for (const std::int32_t written : {13104, 52416}) {
    ASSERT_TRUE(mixer().WriteVolume(written));
    EXPECT_EQ(mixer().ReadVolume(), written);
  }
  ASSERT_TRUE(mixer().FindMute());
  for (const bool written : {true, false}) {
    ASSERT_TRUE(mixer().WriteMute(written));
    EXPECT_EQ(mixer().ReadMute(), written);
  }
}

}  // namespace
}  // namespace sorami
