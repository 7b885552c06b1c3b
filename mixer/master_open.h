// The mixer's part of the start: open the device and make sure the master
// volume is there.
#pragma once

#include <chrono>
#include <functional>

#include "mixer/master_mixer.h"
#include "platform/pause.h"

namespace sorami {

// How the start waits for a device that is lost rather than missing (no
// default output yet, a sound server still starting).
struct StartWait {
  std::chrono::milliseconds limit{10'000};
  std::chrono::milliseconds interval{200};
  // Lets the time pass; tests pass their own clock.
  std::function<void(std::chrono::milliseconds)> sleep = PauseFor;
};

// Why the device cannot serve the widget.
enum class OpenFailure {
  None,
  NoDevice,        // it would not open
  NoMasterVolume,  // open, without a master volume control (or not back in time)
};

struct MasterOpening {
  OpenFailure failure = OpenFailure::None;
  // The master volume's range, once found.
  VolumeRange volume;
  explicit operator bool() const { return failure == OpenFailure::None; }
};

// Opens the device and finds the master volume, whose range the widget loads
// with. A device that is lost is waited for up to the
// wait's limit, looked up again at each interval.
MasterOpening OpenMaster(MasterMixer& mixer, const StartWait& wait = {});

}  // namespace sorami
