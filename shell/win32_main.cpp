// The entry of the Windows program: the widget over the system's mixer.
#include <windows.h>

#include "mixer/driver_choice.h"
#include "shell/win32_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return sorami::win32::RunWidget(instance, sorami::MakePlatformMixerDriver());
}
