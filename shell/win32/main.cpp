// The entry of the Windows program: the widget over the system's mixer, the
// output's or, with the launch option, the microphone's.
#include <windows.h>

#include <optional>

#include "mixer/platform_driver.h"
#include "shell/win32/app.h"
#include "shell/win32/microphone_widget.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const sorami::win32::Launch launch = sorami::win32::ThisLaunch();
  // Before anything of the system is touched: a microphone widget runs already.
  std::optional<sorami::win32::MicrophoneClaim> claim;
  if (launch.kind == sorami::DeviceKind::Input && !claim.emplace().Held()) return 0;
  return sorami::win32::RunWidget(instance, sorami::ChoosePlatformMixerDriver(launch.kind).driver,
                                  sorami::win32::SystemDpiSource(), launch);
}
