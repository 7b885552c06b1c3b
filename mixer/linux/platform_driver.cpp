#include "mixer/platform_driver.h"

#include <memory>

#include "mixer/alsa/alsa_driver.h"
#include "mixer/driver_choice.h"
#include "mixer/pulse/pulse_driver.h"

namespace sorami {

// The sound server's default sink (or source) where the session has a server
// (waited for up to 10 s), else ALSA's simple mixer over its default device.
DriverChoice ChoosePlatformMixerDriver(DeviceKind kind) {
  if (kind == DeviceKind::Input) {
    return ChooseMixerDriver({[] { return MakePulseMixerDriver(DeviceKind::Input); },
                              [] {
                                return std::make_unique<AlsaMixerDriver>("default", ProgramWait(),
                                                                         DeviceKind::Input);
                              }});
  }
  return ChooseMixerDriver({[] { return MakePulseMixerDriver(DeviceKind::Output); },
                            [] { return std::make_unique<AlsaMixerDriver>(); }});
}

}  // namespace sorami
