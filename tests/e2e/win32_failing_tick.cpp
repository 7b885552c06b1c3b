// The Windows widget over a scripted mixer whose master volume disappears a
// few seconds after the start, so that a poll tick fails as a lost control
// does; the end-to-end test watches the fatal box that follows.
#include <windows.h>

#include <memory>

#include "shell/win32/app.h"
#include "tests/support/fake_driver.h"

namespace {

sorami::FakeMixerScript script{.volume = 65535};

// Long after the load's lookups, which must still find the control.
constexpr UINT kLoadedMilliseconds = 3000;

void CALLBACK LoseTheVolume(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  script.hasVolume = false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SetTimer(nullptr, 0, kLoadedMilliseconds, LoseTheVolume);
  return sorami::win32::RunWidget(instance, std::make_unique<sorami::FakeMixerDriver>(script));
}
