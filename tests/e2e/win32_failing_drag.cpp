// The Windows widget over a scripted mixer whose master volume goes once the
// file "lose-volume" appears beside it; once "turn-wheel" appears as well, a
// wheel notch is sent to the widget, whose write then fails: a fatal box
// inside whatever loop runs, the system's move loop included.
#include <windows.h>

#include <memory>

#include "shell/win32/app.h"
#include "tests/support/fake_driver.h"

namespace {

sorami::FakeMixerScript script{.volume = 65535};

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

void CALLBACK FollowTheFiles(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!Exists(L"lose-volume")) return;
  script.hasVolume = false;
  if (!Exists(L"turn-wheel")) return;
  KillTimer(nullptr, timer);
  SendMessageW(FindWindowW(L"Form1", L"Form1"), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SetTimer(nullptr, 0, 100, FollowTheFiles);
  return sorami::win32::RunWidget(instance, std::make_unique<sorami::FakeMixerDriver>(script));
}
