#include "mixer/driver_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mixer/master_mixer.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

struct Choice {
  FakeMixerScript preferredScript;
  FakeMixerScript fallbackScript;
  FakeMixerDriver* preferred = nullptr;
  FakeMixerDriver* fallback = nullptr;
  std::unique_ptr<MixerDriver> chosen;

  void Run() {
    auto p = std::make_unique<FakeMixerDriver>(preferredScript);
    auto f = std::make_unique<FakeMixerDriver>(fallbackScript);
    preferred = p.get();
    fallback = f.get();
    chosen = ChooseMixerDriver({[&p] { return std::move(p); }, [&f] { return std::move(f); }});
  }
};

TEST(DriverChoice, AWorkingPreferredDriverIsChosenAndLeftAsItWas) {
  Choice c;
  c.preferredScript.volume = 40000;
  c.Run();
  ASSERT_EQ(c.chosen.get(), c.preferred);
  // The probe wrote back exactly what it read, and nothing else.
  EXPECT_EQ(c.preferredScript.volume, 40000);
  EXPECT_EQ(c.preferred->writes(),
            (std::vector<FakeMixerDriver::Write>{{FakeMixerDriver::kVolumeId, 40000}}));
  // Closed after the probe, so the start path's Open is the one that owns the device.
  EXPECT_FALSE(c.preferred->open());

  MasterMixer mixer(std::move(c.chosen));
  ASSERT_TRUE(mixer.Open());
  ASSERT_TRUE(mixer.FindVolume());
  EXPECT_EQ(mixer.ReadVolume(), 40000);
}

TEST(DriverChoice, APreferredDriverFailingAnyProbeStepGivesTheFallback) {
  const std::vector<std::pair<std::string, std::function<void(FakeMixerScript&)>>> cases = {
      {"no device", [](FakeMixerScript& s) { s.hasDevice = false; }},
      {"no speakers line", [](FakeMixerScript& s) { s.hasSpeakersLine = false; }},
      {"no volume control", [](FakeMixerScript& s) { s.hasVolume = false; }},
      {"reads fail", [](FakeMixerScript& s) { s.failReads = true; }},
      {"writes refused", [](FakeMixerScript& s) { s.failWrites = true; }},
  };
  for (const auto& [name, breakIt] : cases) {
    SCOPED_TRACE(name);
    Choice c;
    c.preferredScript.volume = 1234;
    breakIt(c.preferredScript);
    c.Run();
    EXPECT_EQ(c.chosen.get(), c.fallback);
    EXPECT_EQ(c.preferredScript.volume, 1234);
    // The fallback is handed over untouched, for the start path to open.
    EXPECT_FALSE(c.fallback->open());
    EXPECT_TRUE(c.fallback->writes().empty());
  }
}

TEST(DriverChoice, NoPreferredDriverGivesTheFallback) {
  FakeMixerScript script;
  auto fallback = std::make_unique<FakeMixerDriver>(script);
  MixerDriver* expected = fallback.get();
  EXPECT_EQ(ChooseMixerDriver({[] { return std::unique_ptr<MixerDriver>(); },
                               [&fallback] { return std::move(fallback); }})
                .get(),
            expected);
}

// No output device yet (a headset not plugged in, a sound server still
// starting) is a passing failure: the driver is taken, and the start waits.
TEST(DriverChoice, ADriverWhoseDeviceIsLostForNowIsStillChosen) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost" : "missing");
    Choice c;
    c.preferredScript.hasSpeakersLine = false;
    c.preferredScript.deviceLost = lost;
    c.Run();
    ASSERT_EQ(c.chosen.get(), lost ? c.preferred : c.fallback);
    // Closed after the probe either way (the one not chosen is gone with it).
    if (lost) {
      EXPECT_FALSE(c.preferred->open());
    }
  }
}

TEST(DriverChoice, CandidatesAreTriedInOrderAndTheLastIsTakenUnprobed) {
  FakeMixerScript broken, working, last;
  broken.hasDevice = false;
  last.hasDevice = false;  // the start reports what it lacks
  std::vector<std::string> made;
  const auto factory = [&made](std::string name, FakeMixerScript& script) {
    return [&made, name, &script]() -> std::unique_ptr<MixerDriver> {
      made.push_back(name);
      return std::make_unique<FakeMixerDriver>(script);
    };
  };
  auto chosen = ChooseMixerDriver(
      {factory("broken", broken), factory("working", working), factory("last", last)});
  EXPECT_EQ(made, (std::vector<std::string>{"broken", "working"}));
  ASSERT_TRUE(chosen);
  MasterMixer mixer(std::move(chosen));
  EXPECT_TRUE(mixer.Open());

  made.clear();
  broken.hasDevice = true;
  broken.failWrites = true;
  working.hasDevice = false;
  auto fallback = ChooseMixerDriver(
      {factory("broken", broken), factory("working", working), factory("last", last)});
  EXPECT_EQ(made, (std::vector<std::string>{"broken", "working", "last"}));
  auto* unprobed = dynamic_cast<FakeMixerDriver*>(fallback.get());
  ASSERT_NE(unprobed, nullptr);
  EXPECT_EQ(unprobed->closes(), 0) << "the last candidate is not probed";
  EXPECT_TRUE(ChooseMixerDriver({}) == nullptr);
}

}  // namespace
}  // namespace sorami
