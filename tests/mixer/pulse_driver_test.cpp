// The sound-server driver against a real PulseAudio with its null sink
// "speakers": what the poll ticks see where the server refuses to announce
// its changes.
#include "mixer/pulse/pulse_driver.h"

#include <gtest/gtest.h>
#include <pulse/def.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "mixer/pulse/device_requests.h"
#include "mixer/pulse/outputs.h"

namespace sorami {
namespace {

using namespace std::chrono_literals;

bool Pactl(const std::string& args) {
  return std::system(("pactl " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Poll ticks, a tenth of a second apart, until SEEN or two seconds passed.
bool SeenByTicks(PulseMixerDriver& driver, const std::function<bool()>& seen) {
  for (int tick = 0; tick < 20; ++tick) {
    driver.Refresh();
    if (!driver.FindVolume() || !driver.FindMute()) return false;
    if (seen()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

std::int32_t Volume(PulseMixerDriver& driver) {
  std::int32_t value = -1;
  driver.ReadVolume(value);
  return value;
}

bool Muted(PulseMixerDriver& driver) {
  bool muted = false;
  driver.ReadMute(muted);
  return muted;
}

// The subscription the widget asks for, and one that a real server refuses as a
// whole: autoload events left the protocol long ago.
constexpr pa_subscription_mask_t kAnnouncedEvents = AnnouncedEvents(DeviceKind::Output);
constexpr pa_subscription_mask_t kRefusedEvents =
    static_cast<pa_subscription_mask_t>(kAnnouncedEvents | PA_SUBSCRIPTION_MASK_AUTOLOAD);

class PulseDriver : public ::testing::TestWithParam<pa_subscription_mask_t> {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no PulseAudio of the test's own";
    ASSERT_TRUE(Pactl("set-default-sink speakers"));
    ASSERT_TRUE(Pactl("set-sink-volume speakers 30000"));
    ASSERT_TRUE(Pactl("set-sink-mute speakers 0"));
  }
  void TearDown() override {
    if (other_ >= 0) Pactl("unload-module " + std::to_string(other_));
  }
  // A second null sink, made the default.
  void AddDefault(const std::string& name, int volume) {
    FILE* out = popen(("pactl load-module module-null-sink sink_name=" + name).c_str(), "r");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fscanf(out, "%d", &other_), 1);
    pclose(out);
    ASSERT_TRUE(Pactl("set-sink-volume " + name + " " + std::to_string(volume)));
    ASSERT_TRUE(Pactl("set-default-sink " + name));
  }

  int other_ = -1;
};

// Refused or not, every outside change shows within a few ticks: the volume,
// the mute and a new default sink.
TEST_P(PulseDriver, EveryOutsideChangeShowsByThePollTicks) {
  PulseMixerDriver driver(DeviceKind::Output, GetParam());
  ASSERT_TRUE(driver.Open());
  EXPECT_EQ(driver.device().subscribed(), GetParam() == kAnnouncedEvents);
  ASSERT_TRUE(SeenByTicks(driver, [&] { return Volume(driver) == 30000; }));

  ASSERT_TRUE(Pactl("set-sink-volume speakers 20000"));
  EXPECT_TRUE(SeenByTicks(driver, [&] { return Volume(driver) == 20000; })) << Volume(driver);
  ASSERT_TRUE(Pactl("set-sink-mute speakers 1"));
  EXPECT_TRUE(SeenByTicks(driver, [&] { return Muted(driver); }));
  AddDefault("other", 12345);
  EXPECT_TRUE(SeenByTicks(driver, [&] { return Volume(driver) == 12345 && !Muted(driver); }))
      << Volume(driver);
}

// An answer the server gave before it took the widget's own write does not
// undo that write on the display.
TEST_P(PulseDriver, AnAnswerOlderThanAWriteDoesNotUndoIt) {
  PulseMixerDriver driver(DeviceKind::Output, GetParam());
  ASSERT_TRUE(driver.Open());
  ASSERT_TRUE(SeenByTicks(driver, [&] { return Volume(driver) == 30000; }));
  for (const std::int32_t written : {50000, 10000, 40000}) {
    std::this_thread::sleep_for(PulseDefaultDevice::kUnannouncedAskInterval + 50ms);
    driver.Refresh();  // a tick that asks
    ASSERT_TRUE(driver.FindVolume());
    ASSERT_TRUE(driver.WriteVolume(written));
    const auto until = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < until) {
      driver.ReadAnnouncements();
      ASSERT_EQ(Volume(driver), written);
      std::this_thread::sleep_for(5ms);
    }
  }
}

bool Lists(PulseMixerDriver& driver, const std::string& sink) {
  for (const OutputDevice& output : driver.outputChoice()->Outputs()) {
    if (output.id == sink) return true;
  }
  return false;
}

// Refused or not, the outputs follow the sinks that come and go, and a
// chosen one becomes the server's default.
TEST_P(PulseDriver, TheOutputsFollowTheSinksAndAChoiceBecomesTheDefault) {
  PulseMixerDriver driver(DeviceKind::Output, GetParam());
  ASSERT_TRUE(driver.Open());
  ASSERT_NE(driver.outputChoice(), nullptr);
  ASSERT_TRUE(SeenByTicks(driver, [&] { return Lists(driver, "speakers"); }));
  AddDefault("other", 12345);
  EXPECT_TRUE(SeenByTicks(driver, [&] {
    return Lists(driver, "other") && driver.outputChoice()->DefaultOutput() == "other";
  }));
  ASSERT_TRUE(driver.outputChoice()->CanChoose());
  ASSERT_TRUE(driver.outputChoice()->MakeDefault("speakers"));
  EXPECT_TRUE(SeenByTicks(driver, [&] {
    return driver.outputChoice()->DefaultOutput() == "speakers" && Volume(driver) == 30000;
  }));
  ASSERT_TRUE(Pactl("unload-module " + std::to_string(other_)));
  other_ = -1;
  EXPECT_TRUE(SeenByTicks(driver, [&] { return !Lists(driver, "other"); }));
  EXPECT_FALSE(driver.outputChoice()->MakeDefault("other")) << "a sink gone is not asked for";
}

// The widget's own choice is followed once the server takes it, with no poll
// tick: refused, the server announces nothing, as PipeWire's pulse server
// before 1.0 sometimes does not announce a new default.
TEST_P(PulseDriver, TheWidgetsOwnChoiceIsFollowedWithoutWaitingForATick) {
  AddDefault("other", 12345);
  PulseMixerDriver driver(DeviceKind::Output, GetParam());
  ASSERT_TRUE(driver.Open());
  ASSERT_EQ(Volume(driver), 12345);
  const auto announced = [&](const std::function<bool()>& seen) {
    for (int read = 0; read < 200; ++read) {
      driver.ReadAnnouncements();
      if (seen()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  ASSERT_TRUE(announced([&] { return Lists(driver, "speakers"); }));
  ASSERT_TRUE(driver.outputChoice()->MakeDefault("speakers"));
  EXPECT_TRUE(announced([&] {
    return driver.outputChoice()->DefaultOutput() == "speakers" && Volume(driver) == 30000;
  })) << "still on "
      << driver.outputChoice()->DefaultOutput() << " at " << Volume(driver);
}

// A sink whose active port says nothing is plugged in (an empty jack, HDMI
// without a display) cannot play, nor a source record; one without ports, or
// whose card cannot tell, can.
TEST(PulseSinkPorts, OnlyAPortKnownUnpluggedMakesASinkUnplayable) {
  struct Case {
    const char* what;
    bool hasPort;
    int available;
    bool playable;
  };
  const Case cases[] = {
      {"no ports (a null sink)", false, PA_PORT_AVAILABLE_UNKNOWN, true},
      {"plugged in", true, PA_PORT_AVAILABLE_YES, true},
      {"the card cannot tell", true, PA_PORT_AVAILABLE_UNKNOWN, true},
      {"nothing plugged in", true, PA_PORT_AVAILABLE_NO, false},
  };
  for (const Case& c : cases) {
    pa_sink_port_info port{};
    port.name = const_cast<char*>("analog-output-headphones");
    port.available = c.available;
    pa_sink_info info{};
    info.name = "alsa_output.pci";
    info.active_port = c.hasPort ? &port : nullptr;
    EXPECT_EQ(Playable(info), c.playable) << c.what;
    // A microphone jack tells the same of a source.
    pa_source_port_info jack{};
    jack.name = const_cast<char*>("analog-input-mic");
    jack.available = c.available;
    pa_source_info source{};
    source.name = "alsa_input.pci";
    source.monitor_of_sink = PA_INVALID_INDEX;
    source.active_port = c.hasPort ? &jack : nullptr;
    EXPECT_EQ(DeviceInfo(source).playable, c.playable) << "source: " << c.what;
    EXPECT_FALSE(DeviceInfo(source).monitor);
  }
}

// PipeWire's pulse server before 1.0 may change its default unannounced, so
// the driver asks it for its default now and then; no other server is asked.
TEST(PulseServerName, OnlyPipeWireBefore1MayMissDefaultChanges) {
  const struct {
    const char* name;
    bool mayMiss;
  } cases[] = {
      {"PulseAudio (on PipeWire 0.3.65)", true},
      {"PulseAudio (on PipeWire 0.3.48)", true},
      {"PulseAudio (on PipeWire 1.4.2)", false},
      {"PulseAudio (on PipeWire 1.0.0)", false},
      {"pulseaudio", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayMissDefaultChanges(c.name), c.mayMiss) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Subscription, PulseDriver,
                         ::testing::Values(kAnnouncedEvents, kRefusedEvents),
                         [](const ::testing::TestParamInfo<pa_subscription_mask_t>& param) {
                           return param.param == kAnnouncedEvents ? "Announced" : "Refused";
                         });

}  // namespace
}  // namespace sorami
