// The Windows widget over a scripted mixer that opens and has a master volume
// but no mute control, so the load's first read fails and its fatal box opens
// while the hidden widget window exists.
#include <windows.h>

#include <memory>

#include "mixer/fake_driver.h"
#include "shell/win32_app.h"

namespace {

sorami::FakeMixerScript script{.hasMute = false, .volume = 65535};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return sorami::win32::RunWidget(instance, std::make_unique<sorami::FakeMixerDriver>(script));
}
