#include "mixer/platform_driver.h"

#include <memory>

#include "mixer/driver_choice.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/winmm_driver.h"

namespace sorami {

// Core Audio wherever it exists (Vista and later), even when it has no output
// device yet; winmm where there is no endpoint API (Windows XP), or where the
// endpoint refuses writes (Wine).
DriverChoice ChoosePlatformMixerDriver() {
  return ChooseMixerDriver({[] { return std::make_unique<CoreAudioMixerDriver>(); },
                            [] { return std::make_unique<WinmmMixerDriver>(); }});
}

}  // namespace sorami
