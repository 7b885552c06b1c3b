// Prints what the widget's all-day work costs: the poll tick every half
// second, a wheel step, and a settings read. Figures only; nothing is asserted.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/mixer_start.h"
#include "core/widget.h"
#include "settings/settings_file.h"
#include "tests/support/core_fakes.h"

namespace {

// A mixer that only holds its values: the figures are the core's own work.
struct HeldMixer {
  std::int32_t volume = 0;
  bool muted = false;
};

class HeldMixerDriver final : public sorami::MixerDriver {
 public:
  // Holds only a reference, so the HeldMixer must outlive the driver. main declares it before the
  // mixer that owns the driver, and so it is destroyed after it.
  explicit HeldMixerDriver(HeldMixer& held) : held_(held) {}
  bool Open() override { return true; }
  void Close() override {}
  std::optional<sorami::VolumeRange> FindVolume() override { return sorami::VolumeRange{0, 65535}; }
  bool FindMute() override { return true; }
  bool ReadVolume(std::int32_t& value) override {
    value = held_.volume;
    return true;
  }
  bool WriteVolume(std::int32_t value) override {
    held_.volume = value;
    return true;
  }
  bool ReadMute(bool& muted) override {
    muted = held_.muted;
    return true;
  }
  bool WriteMute(bool muted) override {
    held_.muted = muted;
    return true;
  }

 private:
  HeldMixer& held_;
};

// Averages over the whole loop, so the cost of looping and calling is part of the figure. The work
// gets the index so that it can vary its input; calls must be above zero.
template <typename Work>
double NanosecondsPerCall(int calls, Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) work(i);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
}

}  // namespace

int main() {
  using namespace sorami;
  HeldMixer held;
  MasterMixer mixer(std::make_unique<HeldMixerDriver>(held));
  testing::RecordingFatal fatal;
  testing::FakeTimer timer;
  OptionMenu menu("起動時のシステムの設定を有効");
  const std::optional<VolumeRange> volume = StartMixer(mixer, fatal);
  Widget widget(mixer, volume.value_or(VolumeRange{0, 65535}), menu, timer, fatal);

  constexpr int kCalls = 200000;
  const double poll = NanosecondsPerCall(kCalls, [&](int i) {
    // i % 21 walks through levels 0 to 20, so each tick after the first finds a changed volume.
    // 3276 is the level step of the range 0 to 65535 (65535 / 20, truncated), and the top value,
    // 20 * 3276 = 65520, stays inside it.
    held.volume = (i % 21) * 3276;
    widget.PollTick();
  });
  // Down and Up alternate and undo each other, so the knob does not run to an end of its track,
  // where clamping would leave nothing to move.
  const double wheel = NanosecondsPerCall(
      kCalls, [&](int i) { widget.Wheel(i % 2 ? WheelStep::Up : WheelStep::Down); });

  testing::MemoryProfileStore store;
  SettingsFile settings(store);
  settings.WriteSetting("Data", "VOLLEVEL", "07");
  const double read =
      NanosecondsPerCall(kCalls, [&](int) { (void)settings.ReadSetting("Data", "VOLLEVEL"); });

  std::printf("poll tick (held mixer)    %8.1f ns\n", poll);
  std::printf("wheel step (held mixer)   %8.1f ns\n", wheel);
  std::printf("settings read (in memory) %8.1f ns\n", read);
  // Two ticks a second make 172800 a day; times the poll figure, that is the daily cost.
  std::printf("poll ticks per day        %8d\n", 2 * 60 * 60 * 24);
  return 0;
}
