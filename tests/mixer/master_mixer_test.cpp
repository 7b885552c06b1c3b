#include "mixer/master_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mixer/fake_driver.h"
#include "mixer/mixer_start.h"

namespace sorami {
namespace {

struct RecordingFatal final : FatalReporter {
  std::vector<std::string> messages;
  void Fatal(std::string_view message) override { messages.emplace_back(message); }
};

struct MixerFixture : ::testing::Test {
  FakeMixerScript script;
  FakeMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;
  RecordingFatal fatal;

  void Make() {
    auto owned = std::make_unique<FakeMixerDriver>(script);
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
  }
};

TEST_F(MixerFixture, StartFindsVolumeAndLeavesItInTheSlot) {
  script.volumeMin = 0;
  script.volumeMax = 255;
  Make();
  ASSERT_TRUE(StartMixer(*mixer, fatal));
  EXPECT_TRUE(fatal.messages.empty());
  EXPECT_EQ(mixer->currentControl.dwControlID, FakeMixerDriver::kVolumeId);
  EXPECT_EQ(mixer->currentControl.lMinimum, 0);
  EXPECT_EQ(mixer->currentControl.lMaximum, 255);
}

TEST_F(MixerFixture, StartEndsWithTheMatchingFatalMessage) {
  struct Case {
    bool hasDevice, hasLine, hasVolume;
    std::string_view message;
  };
  for (const Case& c : {Case{false, true, true, kMixerOpenFailedMessage},
                        Case{true, false, true, kMasterControlFailedMessage},
                        Case{true, true, false, kMasterControlFailedMessage}}) {
    script = {};
    script.hasDevice = c.hasDevice;
    script.hasSpeakersLine = c.hasLine;
    script.hasVolume = c.hasVolume;
    fatal.messages.clear();
    Make();
    EXPECT_FALSE(StartMixer(*mixer, fatal));
    ASSERT_EQ(fatal.messages.size(), 1u);
    EXPECT_EQ(fatal.messages[0], c.message);
  }
}

TEST_F(MixerFixture, NoMuteControlPassesStartButFailsTheMuteLookup) {
  script.hasMute = false;
  Make();
  ASSERT_TRUE(StartMixer(*mixer, fatal));
  const MixerControl before = mixer->currentControl;
  EXPECT_FALSE(mixer->FindMute());
  // A failed lookup keeps the slot's earlier control.
  EXPECT_EQ(mixer->currentControl.dwControlID, before.dwControlID);
}

TEST_F(MixerFixture, WritesActOnTheControlLastFound) {
  Make();
  ASSERT_TRUE(StartMixer(*mixer, fatal));
  ASSERT_TRUE(mixer->FindMute());
  mixer->Write(1);
  EXPECT_EQ(script.mute, 1);
  mixer->Write(0);
  EXPECT_EQ(script.mute, 0);
  ASSERT_TRUE(mixer->FindVolume());
  mixer->Write(1);
  EXPECT_EQ(script.volume, 1);
  EXPECT_EQ(script.mute, 0);
}

TEST_F(MixerFixture, FailedReadLeavesTheValueAndClosedMixerRefusesEverything) {
  script.volume = 1234;
  Make();
  ASSERT_TRUE(StartMixer(*mixer, fatal));
  std::int32_t value = -7;
  script.failReads = true;
  EXPECT_FALSE(mixer->Read(value));
  EXPECT_EQ(value, -7);
  script.failReads = false;
  ASSERT_TRUE(mixer->Read(value));
  EXPECT_EQ(value, 1234);

  mixer->mixerHandle.Close();
  mixer->mixerHandle.Close();
  EXPECT_EQ(driver->closes(), 1);
  EXPECT_FALSE(mixer->FindVolume());
  EXPECT_FALSE(mixer->Write(5));
}

}  // namespace
}  // namespace sorami
