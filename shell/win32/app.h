// The Windows program after its entry: the mixer, the settings, the widget
// window and the message loop, over the mixer driver it is given.
#pragma once

#include <windows.h>

#include <memory>

#include "mixer/mixer_driver.h"
#include "shell/win32/dpi.h"
#include "shell/win32/launch.h"

namespace sorami::win32 {

// Returns the process's exit code; a fatal message ends the process itself.
// LAUNCH: which widget this process is (its window, settings file, login
// entry, menu), and for the microphone's where its opener stands.
int RunWidget(HINSTANCE instance, std::unique_ptr<MixerDriver> driver,
              const DpiSource& dpi = SystemDpiSource(), const Launch& launch = {});

}  // namespace sorami::win32
