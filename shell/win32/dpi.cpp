/*
 * Answers questions of DPI and frame size through three user32 functions looked up by name while
 * the program's globals are initialised. A pointer stays null where the system lacks its function,
 * so each use tests it first and otherwise takes the screen's resolution, measures the present
 * frame, or does nothing.
 */
#include "shell/win32/dpi.h"

#include "shell/win32/handles.h"

namespace sorami::win32 {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SetDialogDpiChangeBehaviorFunction = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS,
                                                         DIALOG_DPI_CHANGE_BEHAVIORS);

template <typename Function>
Function FindInUser32(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// At namespace scope, not function-local: a guarded local static would link the
// runtime's exception machinery into a program built without exceptions.
const GetDpiForWindowFunction getDpiForWindow =
    FindInUser32<GetDpiForWindowFunction>("GetDpiForWindow");
const AdjustWindowRectExForDpiFunction adjustWindowRectExForDpi =
    FindInUser32<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
const SetDialogDpiChangeBehaviorFunction setDialogDpiChangeBehavior =
    FindInUser32<SetDialogDpiChangeBehaviorFunction>("SetDialogDpiChangeBehavior");

class SystemDpi final : public DpiSource {
 public:
  int WindowDpi(HWND window) const override {
    if (window && getDpiForWindow) {
      // GetDpiForWindow gives 0 for an invalid window, which then gets the screen's value too.
      if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    return LogicalDpi(LOGPIXELSY);
  }
};

const SystemDpi systemDpi;

}  // namespace

SIZE DpiSource::FrameAtDpi(HWND window, int dpi) const {
  // An empty client area is grown outward, so its left and top turn negative: -8, -31, 8, 8 gives
  // a frame of 16 by 39. The FALSE below means no menu bar is counted.
  RECT frame{};
  if (!adjustWindowRectExForDpi ||
      !adjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                                FALSE, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)),
                                static_cast<UINT>(dpi))) {
    return PresentFrame(window);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE PresentFrame(HWND window) {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // The client rectangle starts at 0, 0 and the outer one is in screen coordinates, so only their
  // sizes can be subtracted.
  return {(outer.right - outer.left) - (client.right - client.left),
          (outer.bottom - outer.top) - (client.bottom - client.top)};
}

const DpiSource& SystemDpiSource() {
  return systemDpi;
}

int LogicalDpi(int axis) {
  const WindowDc screen;
  return GetDeviceCaps(screen.get(), axis);
}

void TurnOffDialogRescaling(HWND dialog) {
  if (setDialogDpiChangeBehavior) {
    // The first flag names the bits to change and the second their new values, so both are needed
    // to set it.
    setDialogDpiChangeBehavior(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
  }
}

}  // namespace sorami::win32
