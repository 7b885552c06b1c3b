// What this process was started as (the output's widget or the microphone's,
// and where the microphone's opener stands), and the command that starts each.
#pragma once

#include <optional>
#include <string>

#include "core/ports.h"
#include "mixer/mixer_driver.h"

namespace sorami::win32 {

struct Launch {
  DeviceKind kind = DeviceKind::Output;
  // The microphone's only: its opener's top left, for a first start beside it.
  std::optional<PixelPoint> beside;
};

// From the command line and the environment this process was given.
Launch ThisLaunch();

// The command that starts KIND's widget from this executable: its quoted
// path, then for the microphone a blank and the launch option. Empty when
// the system names no path.
std::wstring LaunchCommand(DeviceKind kind);

}  // namespace sorami::win32
