// The Windows widget as if on a monitor of 192 dots per inch while the system
// (and the primary monitor, where the about box opens) counts 96, then moved to
// one of 96: a DPI source of its own, and the system's messages for each move.
// Once the file "box-to-192-dpi" appears beside it, the open about box is moved
// to a monitor of 192; once "to-96-dpi" appears, the widget to one of 96.
#include <windows.h>

#include <cstdio>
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
  // Wine draws every frame at its one DPI.
  SIZE FrameAtDpi(HWND window, int) const override { return sorami::win32::PresentFrame(window); }
};

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

// Where the system would put each window on the other monitor: the box at
// the size it answers WM_GETDPISCALEDSIZE with, the system's own linear
// guess at first.
constexpr RECT kSuggested{100, 120, 132, 152};
constexpr POINT kBoxSuggested{100, 100};

// As the system moves the box: asks its size at the new DPI, suggests a place
// of that size, and writes "box-sizes": the answer (whether it gave one, and
// the size) and the size the box then took.
void MoveBox(HWND box, int dpi) {
  RECT before{};
  GetWindowRect(box, &before);
  SIZE size{MulDiv(before.right - before.left, dpi, 96),
            MulDiv(before.bottom - before.top, dpi, 96)};
  const LRESULT answered = SendMessageW(box, sorami::win32::kGetDpiScaledSize,
                                        static_cast<WPARAM>(dpi), reinterpret_cast<LPARAM>(&size));
  RECT suggested{kBoxSuggested.x, kBoxSuggested.y, kBoxSuggested.x + size.cx,
                 kBoxSuggested.y + size.cy};
  SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  RECT took{};
  GetWindowRect(box, &took);
  if (FILE* sizes = _wfopen(L"box-sizes", L"w")) {
    std::fprintf(sizes, "%d %ld %ld %ld %ld\n", answered ? 1 : 0, size.cx, size.cy,
                 took.right - took.left, took.bottom - took.top);
    std::fclose(sizes);
  }
}

void CALLBACK MoveWhenAsked(HWND, UINT, UINT_PTR, DWORD) {
  if (boxDpi == 96 && Exists(L"box-to-192-dpi")) {
    boxDpi = 192;
    MoveBox(FindWindowW(L"#32770", L"バージョン情報"), 192);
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
