#include "mixer/platform_driver.h"

#include <memory>
#include <vector>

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
// The default input: Core Audio's capture endpoint alone, the only one whose
// recordings the system tells of; where there is none, the start waits for one
// and then fails as the output's does.
DriverChoice ChoosePlatformMixerDriver(DeviceKind kind) {
  const bool input = kind == DeviceKind::Input;
  auto events = std::make_unique<DeviceEvents>(input ? eCapture : eRender);
  DeviceEvents& shared = *events;
  std::vector<MixerDriverFactory> candidates{
      [&shared] { return std::make_unique<CoreAudioMixerDriver>(shared); }};
  if (!input) candidates.push_back([] { return std::make_unique<WinmmMixerDriver>(); });
  DriverChoice choice = ChooseMixerDriver(candidates);
  if (choice.driver) {
    choice.driver = std::make_unique<WithEndpointOutputs>(
        std::move(choice.driver), std::make_unique<EndpointOutputs>(shared, SystemPolicy),
        std::move(events));
  }
  return choice;
}

}  // namespace sorami
