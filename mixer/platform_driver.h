// The program's mixer driver on this platform: the first of its candidates,
// best first, that works here (driver_choice.h); defined beside the drivers.
#pragma once

#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

std::unique_ptr<MixerDriver> MakePlatformMixerDriver();

}  // namespace sorami
