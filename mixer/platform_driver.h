// The Windows program's mixer driver: the endpoint where it really works, else winmm.
#pragma once

#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

std::unique_ptr<MixerDriver> MakePlatformMixerDriver();

}  // namespace sorami
