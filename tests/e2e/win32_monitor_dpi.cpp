// The Windows widget as if on a monitor of 192 dots per inch while the system
// counts 96, then moved to one of 96: a DPI source of its own, and the system's
// message for the move, sent once the file "to-96-dpi" appears beside it.
#include <windows.h>

#include <memory>

#include "mixer/platform_driver.h"
#include "shell/win32/app.h"

namespace {

int monitorDpi = 192;

class MonitorDpi final : public sorami::win32::DpiSource {
 public:
  int WindowDpi(HWND) const override { return monitorDpi; }
};

// Where the system would put the window on the other monitor.
constexpr RECT kSuggested{100, 120, 132, 152};

void CALLBACK MoveWhenAsked(HWND, UINT, UINT_PTR timer, DWORD) {
  if (GetFileAttributesW(L"to-96-dpi") == INVALID_FILE_ATTRIBUTES) return;
  KillTimer(nullptr, timer);
  monitorDpi = 96;
  RECT suggested = kSuggested;
  SendMessageW(FindWindowW(L"Form1", L"Form1"), WM_DPICHANGED, MAKEWPARAM(96, 96),
               reinterpret_cast<LPARAM>(&suggested));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SetTimer(nullptr, 0, 100, MoveWhenAsked);
  static const MonitorDpi dpi;
  return sorami::win32::RunWidget(instance, sorami::MakePlatformMixerDriver(), dpi);
}
