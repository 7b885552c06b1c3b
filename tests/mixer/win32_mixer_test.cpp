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
#include <vector>

#include "mixer/driver_choice.h"
#include "mixer/master_mixer.h"
#include "mixer/mixer_control.h"
#include "mixer/win32_coreaudio_driver.h"
#include "mixer/win32_winmm_driver.h"

namespace sorami {
namespace {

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
    mixer_ = std::make_unique<MasterMixer>(std::move(driver));
    ASSERT_TRUE(mixer_->mixerHandle.Open());
    ASSERT_TRUE(mixer_->FindVolume());
    savedVolume_ = mixer_->Read(volume_);
    ASSERT_TRUE(mixer_->FindMute());
    savedMute_ = mixer_->Read(mute_);
  }
  void SetUp() override {
    if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  }
  void TearDown() override {
    if (!mixer_ || !mixer_->mixerHandle.IsOpen()) return;
    if (savedVolume_ && mixer_->FindVolume()) mixer_->Write(volume_);
    if (savedMute_ && mixer_->FindMute()) mixer_->Write(mute_);
  }
  MasterMixer& mixer() { return *mixer_; }

 private:
  std::unique_ptr<MasterMixer> mixer_;
  bool savedVolume_ = false;
  bool savedMute_ = false;
  std::int32_t volume_ = 0;
  std::int32_t mute_ = 0;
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
  ASSERT_TRUE(mixer().FindVolume());
  const MixerControl& slot = mixer().currentControl;
  EXPECT_EQ(slot.dwControlType, kControlTypeVolume);
  EXPECT_EQ(slot.lMinimum, 0);
  EXPECT_EQ(slot.lMaximum, 65535);
  EXPECT_EQ(slot.reserved[10], 0u) << "the spare word beyond the system's record";
  const std::uint32_t volumeId = slot.dwControlID;

  ASSERT_TRUE(mixer().FindMute());
  EXPECT_EQ(slot.dwControlType, kControlTypeMute);
  EXPECT_NE(slot.dwControlID, volumeId);
}

TEST_F(WinmmMixerTest, VolumeWrittenReadsBack) {
  ASSERT_TRUE(mixer().FindVolume());
  // Every level the widget writes (level x 3276), the top and the smallest steps.
  std::vector<std::int32_t> values = {0, 1, 65535, 65534};
  for (std::int32_t level = 1; level <= 20; ++level) values.push_back(level * 3276);
  for (const std::int32_t written : values) {
    ASSERT_TRUE(mixer().Write(written)) << written;
    // Twice: the poll reads the same control again and again.
    for (int poll = 0; poll < 2; ++poll) {
      std::int32_t read = -1;
      ASSERT_TRUE(mixer().Read(read));
      EXPECT_EQ(read, written);
    }
  }
}

// What this handle wrote must not hide a change made through another one.
TEST_F(WinmmMixerTest, AChangeMadeElsewhereIsSeen) {
  ASSERT_TRUE(mixer().FindVolume());
  ASSERT_TRUE(mixer().Write(7 * 3276));
  MasterMixer other(std::make_unique<WinmmMixerDriver>());
  ASSERT_TRUE(other.mixerHandle.Open());
  ASSERT_TRUE(other.FindVolume());
  ASSERT_TRUE(other.Write(3 * 3276));
  std::int32_t read = -1;
  ASSERT_TRUE(mixer().Read(read));
  EXPECT_NEAR(read, 3 * 3276, 1);
}

TEST_F(WinmmMixerTest, MuteOnThenOffReadsBack) {
  ASSERT_TRUE(mixer().FindMute());
  for (const std::int32_t written : {1, 0, 1, 0}) {
    ASSERT_TRUE(mixer().Write(written));
    std::int32_t read = -1;
    ASSERT_TRUE(mixer().Read(read));
    EXPECT_EQ(read, written);
  }
}

TEST(WinmmMixerDriverTest, CallsOnAClosedDeviceFail) {
  WinmmMixerDriver driver;
  std::uint32_t lineId = 0;
  std::int32_t value = 7;
  EXPECT_FALSE(driver.FindLine(kComponentTypeDstSpeakers, lineId));
  EXPECT_FALSE(driver.ReadValue(0, value));
  EXPECT_FALSE(driver.WriteValue(0, 0));
  EXPECT_EQ(value, 7);
  if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  ASSERT_TRUE(driver.OpenDevice0());
  driver.Close();
  EXPECT_FALSE(driver.FindLine(kComponentTypeDstSpeakers, lineId));
}

TEST(CoreAudioMixerDriverTest, PresentsTheDefaultEndpointAsASpeakersLine) {
  if (!HaveAudioOutput()) GTEST_SKIP() << kNoServer;
  CoreAudioMixerDriver driver;
  ASSERT_TRUE(driver.OpenDevice0());
  std::uint32_t lineId = 0xDEAD;
  // Only the speakers destination exists.
  for (const std::uint32_t other : {0u, 1u, 5u, 0x1003u}) {
    EXPECT_FALSE(driver.FindLine(other, lineId)) << other;
  }
  ASSERT_TRUE(driver.FindLine(kComponentTypeDstSpeakers, lineId));

  MixerControl volume{};
  ASSERT_TRUE(driver.FindControl(lineId, kControlTypeVolume, volume));
  EXPECT_EQ(volume.lMinimum, 0);
  EXPECT_EQ(volume.lMaximum, 65535);
  MixerControl mute{};
  ASSERT_TRUE(driver.FindControl(lineId, kControlTypeMute, mute));
  EXPECT_NE(mute.dwControlID, volume.dwControlID);
  MixerControl none{};
  EXPECT_FALSE(driver.FindControl(lineId, 0x50030002u /* bass */, none));

  std::int32_t value = -1;
  ASSERT_TRUE(driver.ReadValue(volume.dwControlID, value));
  EXPECT_GE(value, 0);
  EXPECT_LE(value, 65535);
  value = -1;
  ASSERT_TRUE(driver.ReadValue(mute.dwControlID, value));
  EXPECT_TRUE(value == 0 || value == 1) << value;

  // A lookup resolves the endpoint again; the controls keep their ids.
  ASSERT_TRUE(driver.FindLine(kComponentTypeDstSpeakers, lineId));
  EXPECT_TRUE(driver.ReadValue(volume.dwControlID, value));

  driver.Close();
  EXPECT_FALSE(driver.FindLine(kComponentTypeDstSpeakers, lineId));
  EXPECT_FALSE(driver.ReadValue(volume.dwControlID, value));
}

class ChosenDriverTest : public RealMixerTest {};

// Whatever the endpoint does here, the driver chosen must be one whose writes land.
TEST_F(ChosenDriverTest, TheChosenDriverTakesVolumeAndMuteWrites) {
  auto chosen = ChooseMixerDriver(std::make_unique<CoreAudioMixerDriver>(),
                                  std::make_unique<WinmmMixerDriver>());
  ASSERT_TRUE(chosen);
  const char* name = dynamic_cast<CoreAudioMixerDriver*>(chosen.get()) ? "coreaudio" : "winmm";
  RecordProperty("driver", name);
  std::printf("chosen mixer driver: %s\n", name);
  OpenWith(std::move(chosen));

  ASSERT_TRUE(mixer().FindVolume());
  for (const std::int32_t written : {13104, 52416}) {
    ASSERT_TRUE(mixer().Write(written));
    std::int32_t read = -1;
    ASSERT_TRUE(mixer().Read(read));
    EXPECT_EQ(read, written);
  }
  ASSERT_TRUE(mixer().FindMute());
  for (const std::int32_t written : {1, 0}) {
    ASSERT_TRUE(mixer().Write(written));
    std::int32_t read = -1;
    ASSERT_TRUE(mixer().Read(read));
    EXPECT_EQ(read, written);
  }
}

}  // namespace
}  // namespace sorami
