/*
 * Runs the mixer and OpenMaster against a scripted fake driver, so no sound hardware is involved.
 * The script stays shared with the fake after construction: a test changes it to alter what the
 * mixer meets next, and reads it back to see what a write did. Controls answer only after the
 * device is open and their own lookup has succeeded, and several tests pin down that order. The
 * last two tests separate a lost device, which is waited for, from a missing control, which is
 * not.
 */
#include "mixer/master_mixer.h"

#include <gtest/gtest.h>

#include <memory>

#include "mixer/master_open.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

struct MixerFixture : ::testing::Test {
  FakeMixerScript script;
  // Not owned: the mixer holds the fake, so this pointer is good only until the next Make() or the
  // fixture's end.
  FakeMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;

  // Takes the raw pointer before the move, which leaves the local one null. Set the script first
  // where opening depends on it; a second call replaces the mixer and its driver.
  void Make() {
    auto owned = std::make_unique<FakeMixerDriver>(script);
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
  }
};

TEST_F(MixerFixture, StartFindsTheVolumeAndGivesItsRange) {
  script.volumeMin = 0;
  script.volumeMax = 255;
  Make();
  const MasterOpening start = OpenMaster(*mixer);
  ASSERT_TRUE(start);
  EXPECT_EQ(start.failure, OpenFailure::None);
  EXPECT_EQ(start.volume, (VolumeRange{0, 255}));
}

TEST_F(MixerFixture, StartEndsWithTheMatchingFailure) {
  struct Case {
    bool hasDevice, hasLine, hasVolume;
    OpenFailure failure;
  };
  for (const Case& c : {Case{false, true, true, OpenFailure::NoDevice},
                        Case{true, false, true, OpenFailure::NoMasterVolume},
                        Case{true, true, false, OpenFailure::NoMasterVolume}}) {
    // Assigned in place, so nothing carries over from the case before and the fake still shares
    // this same object.
    script = {};
    script.hasDevice = c.hasDevice;
    script.hasSpeakersLine = c.hasLine;
    script.hasVolume = c.hasVolume;
    Make();
    const MasterOpening start = OpenMaster(*mixer);
    EXPECT_FALSE(start);
    EXPECT_EQ(start.failure, c.failure);
  }
}

TEST_F(MixerFixture, NoMuteControlPassesStartButFailsTheMuteLookup) {
  script.hasMute = false;
  Make();
  ASSERT_TRUE(OpenMaster(*mixer));
  EXPECT_FALSE(mixer->FindMute());
  // A failed mute lookup leaves the volume as readable as it was.
  script.volume = 4321;
  EXPECT_EQ(mixer->ReadVolume(), 4321);
  EXPECT_EQ(mixer->ReadMute(), std::nullopt);
  EXPECT_FALSE(mixer->WriteMute(true));
}

TEST_F(MixerFixture, ReadsAndWritesGoToTheirOwnControl) {
  Make();
  ASSERT_TRUE(OpenMaster(*mixer));
  ASSERT_TRUE(mixer->FindMute());
  ASSERT_TRUE(mixer->WriteMute(true));
  EXPECT_EQ(script.mute, 1);
  mixer->WriteMute(false);
  EXPECT_EQ(script.mute, 0);
  mixer->WriteMute(true);
  EXPECT_EQ(mixer->ReadMute(), true);
  mixer->WriteMute(false);
  ASSERT_TRUE(mixer->FindVolume());
  // 1 would be a valid mute state too: with the mute just cleared to 0, a volume write that went
  // to the wrong control would show there.
  ASSERT_TRUE(mixer->WriteVolume(1));
  EXPECT_EQ(script.volume, 1);
  EXPECT_EQ(script.mute, 0);
  EXPECT_EQ(mixer->ReadVolume(), 1);
  EXPECT_EQ(mixer->ReadMute(), false);
}

TEST_F(MixerFixture, FailedReadLeavesTheValueAndClosedMixerRefusesEverything) {
  script.volume = 1234;
  Make();
  ASSERT_TRUE(OpenMaster(*mixer));
  script.failReads = true;
  EXPECT_EQ(mixer->ReadVolume(), std::nullopt);
  script.failReads = false;
  EXPECT_EQ(mixer->ReadVolume(), 1234);

  mixer->Close();
  mixer->Close();
  // Closing keeps the driver alive, so its count can still be read; the second Close() must not
  // reach it.
  EXPECT_EQ(driver->closes(), 1);
  EXPECT_FALSE(mixer->FindVolume());
  EXPECT_FALSE(mixer->WriteVolume(5));
  EXPECT_EQ(mixer->ReadVolume(), std::nullopt);
}

TEST_F(MixerFixture, NothingIsReadOrWrittenBeforeItsLookup) {
  Make();
  // Opens the mixer directly because OpenMaster would already look up the volume.
  ASSERT_TRUE(mixer->Open());
  EXPECT_EQ(mixer->ReadVolume(), std::nullopt);
  EXPECT_FALSE(mixer->WriteVolume(5));
  ASSERT_TRUE(mixer->FindVolume());
  EXPECT_EQ(mixer->ReadMute(), std::nullopt) << "the volume's lookup does not find the mute";
  EXPECT_FALSE(mixer->WriteMute(true));
  EXPECT_TRUE(driver->writes().empty());
}

// A device that is lost at the start (no output yet, a server still coming
// up) is looked up again at each interval for up to the limit.
TEST_F(MixerFixture, StartWaitsForALostDeviceUpToTheLimit) {
  struct Case {
    const char* name;
    int backAfterSleeps;  // -1: never
    OpenFailure failure;
    int sleeps;
  };
  for (const Case& c : {Case{"back after 3", 3, OpenFailure::None, 3},
                        Case{"back after 50", 50, OpenFailure::None, 50},
                        Case{"never back", -1, OpenFailure::NoMasterVolume, 50}}) {
    SCOPED_TRACE(c.name);
    script = {};
    script.deviceLost = true;
    Make();
    int sleeps = 0;
    StartWait wait;
    wait.sleep = [&](std::chrono::milliseconds span) {
      EXPECT_EQ(span, std::chrono::milliseconds(200));
      // Counts before comparing, so -1 never matches. With 50, the device returns during the last
      // permitted sleep (50 x 200 ms = 10 s), and the start succeeds only if one more lookup
      // follows it.
      if (++sleeps == c.backAfterSleeps) script.deviceLost = false;
    };
    const MasterOpening start = OpenMaster(*mixer, wait);
    EXPECT_EQ(start.failure, c.failure);
    EXPECT_EQ(sleeps, c.sleeps) << "every 200 ms for 10 s";
  }
}

TEST_F(MixerFixture, StartDoesNotWaitForAMissingControl) {
  script.hasVolume = false;
  Make();
  StartWait wait;
  wait.sleep = [](std::chrono::milliseconds) { ADD_FAILURE() << "waited"; };
  EXPECT_EQ(OpenMaster(*mixer, wait).failure, OpenFailure::NoMasterVolume);
}

}  // namespace
}  // namespace sorami
