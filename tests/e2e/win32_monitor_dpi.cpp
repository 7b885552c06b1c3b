// The Windows widget as if on a monitor of 192 dots per inch while the system
// (and the primary monitor, where the about box opens) counts 96, then moved to
// one of 96: a DPI source of its own, and the system's message for each move.
// Once the file "box-to-192-dpi" appears beside it, the open about box is moved
// to a monitor of 192; once "to-96-dpi" appears, the widget to one of 96.
#include <windows.h>

#include <cwchar>
#include <memory>

#include "mixer/platform_driver.h"
#include "shell/win32/app.h"

namespace {

int widgetDpi = 192;
int boxDpi = 96;

bool IsDialog(HWND window) {
  wchar_t name[16] = {};
  return window && GetClassNameW(window, name, 16) && std::wcscmp(name, L"#32770") == 0;
}

class MonitorDpi final : public sorami::win32::DpiSource {
 public:
  int WindowDpi(HWND window) const override { return IsDialog(window) ? boxDpi : widgetDpi; }
};

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

// Where the system would put each window on the other monitor.
constexpr RECT kSuggested{100, 120, 132, 152};
constexpr RECT kBoxSuggested{100, 100, 700, 300};

void CALLBACK MoveWhenAsked(HWND, UINT, UINT_PTR, DWORD) {
  if (boxDpi == 96 && Exists(L"box-to-192-dpi")) {
    boxDpi = 192;
    RECT suggested = kBoxSuggested;
    SendMessageW(FindWindowW(L"#32770", L"バージョン情報"), WM_DPICHANGED, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&suggested));
  }
  if (widgetDpi == 192 && Exists(L"to-96-dpi")) {
    widgetDpi = 96;
    RECT suggested = kSuggested;
    SendMessageW(FindWindowW(L"Form1", L"Form1"), WM_DPICHANGED, MAKEWPARAM(96, 96),
                 reinterpret_cast<LPARAM>(&suggested));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SetTimer(nullptr, 0, 100, MoveWhenAsked);
  static const MonitorDpi dpi;
  return sorami::win32::RunWidget(instance, sorami::ChoosePlatformMixerDriver().driver, dpi);
}
