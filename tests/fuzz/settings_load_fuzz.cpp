// Any settings file through the real load and exit sequences: no crash and no
// sanitizer report, the window lands where a window can be, every volume
// written is a level of the track, the keys the widget does not own read the
// same afterwards, and what the exit wrote loads again to the same place and
// options. Also the number forms of the file: the leading-number parse of any
// text, and a written number read back.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/mixer_start.h"
#include "core/twips.h"
#include "core/widget_app.h"
#include "settings/portable_profile_store.h"
#include "settings/profile_text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/core_fakes.h"
#include "tests/support/fake_driver.h"

namespace sorami::fuzz {
namespace {

using ::sorami::testing::FakeDesktop;
using ::sorami::testing::FakeTimer;
using ::sorami::testing::RecordingFatal;

constexpr std::string_view kPath = "sorami.ini";
// Beyond any screen, as far as a stored position may take the window.
constexpr int kPixelLimit = 32000;
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::array<std::int32_t, 3> kVolumeMins = {0, -100, kMin32};
constexpr std::array<std::int32_t, 6> kVolumeMaxs = {65535, 100, 255, 20, 0, kMax32};

struct Outcome {
  PixelPoint position;
  bool smallKnob = false;
  bool muteOnExit = false;
  bool hoverActivation = false;
};

// One process: start the mixer, load, then exit as by a double-click.
Outcome LoadAndExit(MemoryFileOps& files, FakeMixerScript script) {
  PortableProfileStore store(std::string(kPath), files);
  SettingsFile settings(store);
  auto owned = std::make_unique<FakeMixerDriver>(script);
  FakeMixerDriver& driver = *owned;
  MasterMixer mixer(std::move(owned));
  FakeDesktop desktop;
  FakeTimer timer;
  RecordingFatal fatal;
  const std::optional<VolumeRange> volume = StartMixer(mixer, fatal);
  Require(volume.has_value(), "the mixer starts");
  WidgetApp app(mixer, *volume, settings, desktop, timer, fatal);
  Require(app.Load(), "any settings file loads");
  Require(fatal.messages.empty(), "no settings file ends in the fatal message");

  const Outcome outcome{desktop.position, app.menu().SmallKnob(), app.menu().MuteOnExit(),
                        app.menu().HoverActivation()};
  Require(
      std::abs(outcome.position.x) <= kPixelLimit && std::abs(outcome.position.y) <= kPixelLimit,
      "the window is placed where a window can be");
  const std::int32_t step = app.widget().volumeStep();
  for (const FakeMixerDriver::Write& write : driver.writes()) {
    if (write.controlId == FakeMixerDriver::kMuteId) {
      Require(write.value == 0 || write.value == 1, "the mute is written as on or off");
    } else {
      bool aLevel = false;
      for (int level = 0; level <= 20; ++level)
        aLevel = aLevel || write.value == RawFromLevel(static_cast<float>(level), step);
      Require(aLevel, "every volume written is one of the 21 levels");
    }
  }
  if (app.menu().Checked(MenuItem::RestoreVolume)) {
    const float level = app.widget().level();
    Require(level >= 0 && level <= 20 && level == std::trunc(level),
            "a restored level is a whole level on the track");
  }

  app.DoubleClick();
  Require(desktop.ends == 1, "the exit ends the process once");
  Require(fatal.messages.empty(), "the exit ends without the fatal message");
  return outcome;
}

void CheckLoad(const std::string& text, const FakeMixerScript& script) {
  MemoryFileOps files;
  if (!text.empty()) files.files[std::string(kPath)] = text;
  const Outcome first = LoadAndExit(files, script);

  const std::string& after = files.files[std::string(kPath)];
  if (text.size() > PortableProfileStore::kDefaultMaxFileBytes) {
    // Not a settings file of ours: it reads as empty and is never written.
    Require(after == text, "a file past the size limit is left alone");
    return;
  }
  const std::set<std::string> owned = {"X", "Y", "BARSIZE", "VOLMUTE_E", "ACTIVE_W", "VOLMUTE"};
  // Fewer names in a large file: each lookup reads the whole text.
  for (const auto& [section, key] : NamesIn(text, text.size() > 65536 ? 8 : 64)) {
    if (SameProfileName(section, kSettingsSection)) {
      bool mine = false;
      for (const std::string& name : owned) mine = mine || SameProfileName(key, name);
      if (mine) continue;
    }
    Require(FindProfileValue(after, section, key) == FindProfileValue(text, section, key),
            "a key the widget does not own reads the same after the exit");
  }
  PortableProfileStore store(std::string(kPath), files);
  SettingsFile settings(store);
  Require(settings.ReadSetting(kSettingsSection, "X") ==
              NumberText(PixelsToTwips(first.position.x, 15)),
          "the left edge reads back as written");
  Require(settings.ReadSetting(kSettingsSection, "Y") ==
              NumberText(PixelsToTwips(first.position.y, 15)),
          "the top edge reads back as written");

  const Outcome second = LoadAndExit(files, script);
  Require(second.position == first.position, "the next start comes back to the same place");
  Require(second.smallKnob == first.smallKnob && second.muteOnExit == first.muteOnExit &&
              second.hoverActivation == first.hoverActivation,
          "the next start has the same options");
}

void CheckNumbers(std::string_view text, float written) {
  Require(!std::isnan(LeadingNumber(text)), "no text reads as not-a-number");
  const std::string stored = NumberText(written);
  const double read = LeadingNumber(stored);
  if (std::isfinite(written)) {
    Require(static_cast<float>(read) == written, "a written number reads back");
  } else {
    Require(read == 0, "a number that is none is written as 0");
  }
}

}  // namespace
}  // namespace sorami::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorami::fuzz;
  FuzzedDataProvider input(data, size);
  // The mixer and a number come from the input's end, the file is the rest.
  sorami::FakeMixerScript script;
  script.volumeMin = kVolumeMins[input.ConsumeIntegral<std::uint8_t>() % kVolumeMins.size()];
  script.volumeMax = kVolumeMaxs[input.ConsumeIntegral<std::uint8_t>() % kVolumeMaxs.size()];
  script.volume = input.ConsumeIntegral<std::int32_t>();
  script.mute = input.ConsumeBool() ? 1 : 0;
  const float number = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
  const std::string text = input.ConsumeRemainingBytesAsString();

  CheckNumbers(text, number);
  CheckLoad(text, script);
  return 0;
}
