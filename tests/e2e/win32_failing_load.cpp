// The Windows widget over a scripted mixer that opens and has a master volume
// but no mute control, so the load's first read fails and its fatal box opens
// while the hidden widget window exists.
#include <windows.h>

#include <memory>

#include "shell/win32/app.h"
#include "tests/support/fake_driver.h"

namespace {

sorami::FakeMixerScript script{.hasMute = false, .volume = 65535};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return sorami::win32::RunWidget(instance, std::make_unique<sorami::FakeMixerDriver>(script));
}
