// The entry of the Windows program: the widget over the system's mixer.
#include <windows.h>

#include "mixer/platform_driver.h"
#include "shell/win32/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return sorami::win32::RunWidget(instance, sorami::ChoosePlatformMixerDriver().driver);
}
