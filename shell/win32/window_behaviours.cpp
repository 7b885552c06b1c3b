#include "shell/win32/window_behaviours.h"

#include <windowsx.h>

#include <cstdlib>

#include "shell/widget_layout.h"

namespace sorami::win32 {

void MakeTopmost(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

std::optional<POINT> PointerLeavesDragBox(HWND window) {
  if ((GetKeyState(VK_LBUTTON) & 0x8000) == 0) return std::nullopt;
  const DWORD pressedAt = GetMessagePos();
  const POINT press{GET_X_LPARAM(pressedAt), GET_Y_LPARAM(pressedAt)};
  const int reachX = GetSystemMetrics(SM_CXDRAG);
  const int reachY = GetSystemMetrics(SM_CYDRAG);
  SetCapture(window);
  MSG message;
  // Ends when another window takes the mouse away, too.
  while (GetCapture() == window) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
      break;
    }
    if (message.message == WM_LBUTTONUP) break;
    if (message.message == WM_MOUSEMOVE) {
      if ((message.wParam & MK_LBUTTON) == 0) break;
      const POINT gone{message.pt.x - press.x, message.pt.y - press.y};
      if (std::abs(gone.x) > reachX || std::abs(gone.y) > reachY) return gone;
      continue;
    }
    // The press holds the mouse until it is a move or a click; the rest runs as usual.
    if (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (GetCapture() == window) ReleaseCapture();
  return std::nullopt;
}

namespace {

// Set while a move has the session's setting switched on: the move's end or
// an end of the process inside the move (a close, a fatal box) switches it off.
bool dragContentsSwitchedOn = false;

void SetDragFullWindows(BOOL on) {
  DWORD ignored = 0;  // this action reads only uiParam
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, on, &ignored, 0);
}

}  // namespace

void DragWindow(HWND window) {
  BOOL shown = TRUE;
  SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &shown, 0);
  // For this session only: no write to the user's profile and no broadcast,
  // since the move loop is this process's own; a process killed during the
  // move leaves the stored preference as it was. Already on, it is not touched.
  if (!shown) {
    SetDragFullWindows(TRUE);
    dragContentsSwitchedOn = true;
  }
  ReleaseCapture();
  // The system's own move loop, as if the caption had been pressed where the
  // pointer is; it returns when the button is released.
  POINT pointer{};
  GetCursorPos(&pointer);
  SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pointer.x, pointer.y));
  RestoreDragSetting();
}

void RestoreDragSetting() {
  if (!dragContentsSwitchedOn) return;
  dragContentsSwitchedOn = false;
  SetDragFullWindows(FALSE);
}

namespace {

// How long a hover waits for the foreground window to answer before it takes
// the foreground without attaching: short, since it runs on every pointer move.
constexpr UINT kForegroundAnswerMilliseconds = 50;

// Whether the window's thread takes a message now. The system counts a window
// hung only after five seconds without one, so a thread busy for less still
// looks alive to IsHungAppWindow; this asks it. Meanwhile the widget answers
// what others send it (the asked window may ask it something first).
bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                             kForegroundAnswerMilliseconds, &ignored) != 0;
}

}  // namespace

void SetForceForegroundWindow(HWND window) {
  HWND foregroundWindow = GetForegroundWindow();
  if (foregroundWindow == window) return;  // nothing to bring, nobody to wait for
  const DWORD foreground = GetWindowThreadProcessId(foregroundWindow, nullptr);
  const DWORD own = GetCurrentThreadId();
  // Attached, SetForegroundWindow waits for the old foreground window: one
  // that does not answer would freeze the widget with it.
  const bool attach = foreground != own && foreground != 0 && Answers(foregroundWindow);
  if (attach) AttachThreadInput(own, foreground, TRUE);
  DWORD saved = 0;
  SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved, 0);
  SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  SetForegroundWindow(window);
  // The time-out travels in the pointer argument; neither change reaches the profile.
  SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                        reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(saved)), 0);
  if (attach) AttachThreadInput(own, foreground, FALSE);
}

POINT KeepOnAScreen(POINT topLeft, int size) {
  const RECT window{topLeft.x, topLeft.y, topLeft.x + size, topLeft.y + size};
  if (MonitorFromRect(&window, MONITOR_DEFAULTTONULL)) return topLeft;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return topLeft;
  }
  const RECT& work = monitor.rcWork;
  const PixelPoint inside =
      NearestPlaceInside({topLeft.x, topLeft.y}, size,
                         {work.left, work.top, work.right - work.left, work.bottom - work.top});
  return {inside.x, inside.y};
}

}  // namespace sorami::win32
