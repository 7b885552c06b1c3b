/*
 * Drives ChooseMixerDriver with factories that build fake drivers from scripts, and checks which
 * driver comes back, in what state, and what passedOver says of the others. Choice wraps the case
 * of two candidates: a test sets the scripts, calls Run, then looks at the result. A fake works on
 * the very script it was built from, so a test can read the script even after the driver is gone.
 * The last test builds its own lists of three to show the order of the attempts.
 */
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
  // Plain pointers kept for comparing identity. The driver that was not chosen is destroyed by the
  // time Run returns, so only the chosen one may be dereferenced.
  FakeMixerDriver* preferred = nullptr;
  FakeMixerDriver* fallback = nullptr;
  // Declared after the scripts, so the driver is destroyed before the script it works on.
  std::unique_ptr<MixerDriver> chosen;
  std::vector<PassedOver> passedOver;

  // The probe happens in here, so the scripts must be set up before the call.
  void Run() {
    auto p = std::make_unique<FakeMixerDriver>(preferredScript);
    auto f = std::make_unique<FakeMixerDriver>(fallbackScript);
    preferred = p.get();
    fallback = f.get();
    // Each factory moves its driver out and can deliver it once. A factory that is not called
    // leaves its driver in the local, which dies with Run.
    DriverChoice choice =
        ChooseMixerDriver({[&p] { return std::move(p); }, [&f] { return std::move(f); }});
    chosen = std::move(choice.driver);
    passedOver = std::move(choice.passedOver);
  }
};

TEST(DriverChoice, AWorkingPreferredDriverIsChosenAndLeftAsItWas) {
  Choice c;
  c.preferredScript.volume = 40000;
  c.Run();
  // Fatal on failure, because the lines below dereference the preferred driver.
  ASSERT_EQ(c.chosen.get(), c.preferred);
  EXPECT_TRUE(c.passedOver.empty());
  // The probe writes nothing: a start leaves the mixer as it is.
  EXPECT_EQ(c.preferredScript.volume, 40000);
  EXPECT_TRUE(c.preferred->writes().empty());
  // Closed after the probe, so the start path's Open is the one that owns the device.
  EXPECT_FALSE(c.preferred->open());

  MasterMixer mixer(std::move(c.chosen));
  ASSERT_TRUE(mixer.Open());
  ASSERT_TRUE(mixer.FindVolume());
  EXPECT_EQ(mixer.ReadVolume(), 40000);
}

TEST(DriverChoice, APreferredDriverFailingAnyProbeStepGivesTheFallbackAndSaysWhy) {
  // Each case breaks one thing in a working script. A missing line and a missing control both end
  // at VolumeFound, as one lookup needs them both.
  const struct {
    std::string name;
    std::function<void(FakeMixerScript&)> breakIt;
    CandidateStep failedAt;
  } cases[] = {
      {"no device", [](FakeMixerScript& s) { s.hasDevice = false; }, CandidateStep::Opened},
      {"no speakers line", [](FakeMixerScript& s) { s.hasSpeakersLine = false; },
       CandidateStep::VolumeFound},
      {"no volume control", [](FakeMixerScript& s) { s.hasVolume = false; },
       CandidateStep::VolumeFound},
      {"reads fail", [](FakeMixerScript& s) { s.failReads = true; }, CandidateStep::VolumeRead},
      {"writes refused", [](FakeMixerScript& s) { s.failWrites = true; },
       CandidateStep::VolumeWritable},
  };
  for (const auto& [name, breakIt, failedAt] : cases) {
    SCOPED_TRACE(name);
    Choice c;
    c.preferredScript.volume = 1234;
    c.preferredScript.failure = "the fake says " + name;
    breakIt(c.preferredScript);
    c.Run();
    EXPECT_EQ(c.chosen.get(), c.fallback);
    // Exactly one entry is expected: the reason passes through word for word, and the fallback
    // adds none.
    EXPECT_EQ(c.passedOver, (std::vector<PassedOver>{{failedAt, "the fake says " + name}}));
    // Read from the script, since the preferred driver no longer exists here.
    EXPECT_EQ(c.preferredScript.volume, 1234);
    // The fallback is handed over untouched, for the start path to open.
    EXPECT_FALSE(c.fallback->open());
    EXPECT_TRUE(c.fallback->writes().empty());
  }
}

TEST(DriverChoice, NoPreferredDriverGivesTheFallbackAndTheReasonThereIsNone) {
  FakeMixerScript script;
  auto fallback = std::make_unique<FakeMixerDriver>(script);
  // Taken before the factory moves the driver away.
  MixerDriver* expected = fallback.get();
  const DriverChoice choice =
      ChooseMixerDriver({[] { return DriverCandidate(std::string("nothing set up here")); },
                         [&fallback] { return std::move(fallback); }});
  EXPECT_EQ(choice.driver.get(), expected);
  EXPECT_EQ(choice.passedOver,
            (std::vector<PassedOver>{{CandidateStep::Made, "nothing set up here"}}));
}

// No output device yet (a headset not plugged in, a sound server still
// starting) is a passing failure: the driver is taken, and the start waits.
TEST(DriverChoice, ADriverWhoseDeviceIsLostForNowIsStillChosen) {
  // Both rounds lack the speakers line and differ only in deviceLost: true keeps the preferred
  // driver with nothing passed over, false gives the fallback and one entry.
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost" : "missing");
    Choice c;
    c.preferredScript.hasSpeakersLine = false;
    c.preferredScript.deviceLost = lost;
    c.Run();
    ASSERT_EQ(c.chosen.get(), lost ? c.preferred : c.fallback);
    EXPECT_EQ(c.passedOver.size(), lost ? 0u : 1u);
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
    // The name is recorded when the factory is called, not when it is built, so made shows which
    // candidates were really created and in what order.
    return [&made, name, &script]() -> std::unique_ptr<MixerDriver> {
      made.push_back(name);
      return std::make_unique<FakeMixerDriver>(script);
    };
  };
  auto chosen = ChooseMixerDriver(
                    {factory("broken", broken), factory("working", working), factory("last", last)})
                    .driver;
  EXPECT_EQ(made, (std::vector<std::string>{"broken", "working"}));
  ASSERT_TRUE(chosen);
  MasterMixer mixer(std::move(chosen));
  EXPECT_TRUE(mixer.Open());

  made.clear();
  // The same scripts now fail differently: broken opens but refuses writes, and working no longer
  // opens, which leaves only the last.
  broken.hasDevice = true;
  broken.failWrites = true;
  working.hasDevice = false;
  broken.failure = "broken refuses";
  working.failure = "working is gone";
  DriverChoice fallback = ChooseMixerDriver(
      {factory("broken", broken), factory("working", working), factory("last", last)});
  EXPECT_EQ(made, (std::vector<std::string>{"broken", "working", "last"}));
  auto* unprobed = dynamic_cast<FakeMixerDriver*>(fallback.driver.get());
  ASSERT_NE(unprobed, nullptr);
  // A probed driver is closed again, so a count of zero shows that no probe took place.
  EXPECT_EQ(unprobed->closes(), 0) << "the last candidate is not probed";
  EXPECT_EQ(fallback.passedOver,
            (std::vector<PassedOver>{{CandidateStep::VolumeWritable, "broken refuses"},
                                     {CandidateStep::Opened, "working is gone"}}));

  // The last cannot be made: the last one probed is taken, its failure left to the start.
  DriverChoice taken =
      ChooseMixerDriver({factory("broken", broken), factory("working", working),
                         [] { return DriverCandidate(std::string("no last here")); }});
  ASSERT_TRUE(taken.driver);
  // The failure of working is not listed, because working is the driver handed back.
  EXPECT_EQ(taken.passedOver,
            (std::vector<PassedOver>{{CandidateStep::VolumeWritable, "broken refuses"},
                                     {CandidateStep::Made, "no last here"}}));
  EXPECT_TRUE(ChooseMixerDriver({}).driver == nullptr);
}

}  // namespace
}  // namespace sorami
