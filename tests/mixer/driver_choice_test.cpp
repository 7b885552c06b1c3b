#include "mixer/driver_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mixer/fake_driver.h"
#include "mixer/master_mixer.h"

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
    chosen = ChooseMixerDriver(std::move(p), std::move(f));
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
  ASSERT_TRUE(mixer.mixerHandle.Open());
  ASSERT_TRUE(mixer.FindVolume());
  std::int32_t value = -1;
  ASSERT_TRUE(mixer.Read(value));
  EXPECT_EQ(value, 40000);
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
  EXPECT_EQ(ChooseMixerDriver(nullptr, std::move(fallback)).get(), expected);
}

}  // namespace
}  // namespace sorami
