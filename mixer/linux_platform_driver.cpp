#include <memory>

#include "mixer/alsa_driver.h"
#include "mixer/platform_driver.h"

namespace sorami {

std::unique_ptr<MixerDriver> MakePlatformMixerDriver() {
  return std::make_unique<AlsaMixerDriver>();
}

}  // namespace sorami
