// The mixer driver of the platform the program was built for.
#pragma once

#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

std::unique_ptr<MixerDriver> MakePlatformMixerDriver();

}  // namespace sorami
