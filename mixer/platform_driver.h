// The program's mixer driver on this platform: the first of its candidates,
// best first, that works here, and why the others did not (driver_choice.h);
// defined beside the drivers.
#pragma once

#include "mixer/driver_choice.h"

namespace sorami {

// KIND: the default output's driver, or the default input's.
DriverChoice ChoosePlatformMixerDriver(DeviceKind kind = DeviceKind::Output);

}  // namespace sorami
