// The start of the process: open the device and make sure the master volume is there.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "mixer/master_mixer.h"
#include "platform/pause.h"

namespace sorami {

inline constexpr std::string_view kMixerOpenFailedMessage =
    "Mixerコントロールがオープンできません。";
inline constexpr std::string_view kMasterControlFailedMessage =
    "全般音量コントロールがオープンできません。";

// How the start waits for a device that is lost rather than missing (no
// default output yet, a sound server still starting).
struct StartWait {
  std::chrono::milliseconds limit{10'000};
  std::chrono::milliseconds interval{200};
  // Lets the time pass; tests pass their own clock.
  std::function<void(std::chrono::milliseconds)> sleep = PauseFor;
};

struct MixerStart {
  // The fatal message the start ends with; empty when the widget may load.
  std::string_view fatalMessage;
  // The master volume's range, once found.
  VolumeRange volume;
  explicit operator bool() const { return fatalMessage.empty(); }
};

// Opens the device and finds the master volume, whose range the widget loads
// with. A device that is lost is waited for up to the
// wait's limit, looked up again at each interval.
MixerStart StartMixer(MasterMixer& mixer, const StartWait& wait = {});

}  // namespace sorami
