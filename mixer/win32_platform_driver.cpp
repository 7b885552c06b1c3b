#include <memory>

#include "mixer/driver_choice.h"
#include "mixer/platform_driver.h"
#include "mixer/win32_coreaudio_driver.h"
#include "mixer/win32_winmm_driver.h"

namespace sorami {

// Core Audio where the endpoint takes a volume write (Vista and later); winmm
// elsewhere: Windows XP has no endpoint API, and Wine's endpoint refuses writes.
std::unique_ptr<MixerDriver> MakePlatformMixerDriver() {
  return ChooseMixerDriver(std::make_unique<CoreAudioMixerDriver>(),
                           std::make_unique<WinmmMixerDriver>());
}

}  // namespace sorami
