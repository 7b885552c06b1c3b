#include "mixer/platform_driver.h"

#include <memory>

#include "mixer/driver_choice.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/device_events.h"
#include "mixer/win32/endpoint_outputs.h"
#include "mixer/win32/winmm_driver.h"

namespace sorami {

// Core Audio wherever it exists (Vista and later), even when it has no output
// device yet; winmm where there is no endpoint API (Windows XP), or where the
// endpoint refuses writes (Wine). The desktop's outputs come from the
// endpoints either way.
// One enumerator and one listener of device events serve both the endpoint
// volume and the outputs list.
DriverChoice ChoosePlatformMixerDriver(DeviceKind kind) {
  if (kind == DeviceKind::Input)
    return ChooseMixerDriver({[] { return DriverCandidate("no input driver"); }});
  auto events = std::make_unique<DeviceEvents>();
  DeviceEvents& shared = *events;
  DriverChoice choice =
      ChooseMixerDriver({[&shared] { return std::make_unique<CoreAudioMixerDriver>(shared); },
                         [] { return std::make_unique<WinmmMixerDriver>(); }});
  if (choice.driver) {
    choice.driver = std::make_unique<WithEndpointOutputs>(
        std::move(choice.driver), std::make_unique<EndpointOutputs>(shared, SystemPolicy),
        std::move(events));
  }
  return choice;
}

}  // namespace sorami
