#include <memory>

#include "mixer/alsa_driver.h"
#include "mixer/driver_choice.h"
#include "mixer/platform_driver.h"

namespace sorami {

// ALSA's simple mixer over its default device, which reaches the sound server
// through its plugin.
std::unique_ptr<MixerDriver> MakePlatformMixerDriver() {
  return ChooseMixerDriver({[] { return std::make_unique<AlsaMixerDriver>(); }});
}

}  // namespace sorami
