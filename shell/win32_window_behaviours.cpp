#include "shell/win32_window_behaviours.h"

namespace sorami::win32 {

void MakeTopmost(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

void DragWindow(HWND window) {
  BOOL saved = FALSE;
  SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &saved, 0);
  DWORD ignored = 0;  // this action reads only uiParam
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, 1, &ignored, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  ReleaseCapture();
  // The system's own move loop, as if the caption had been pressed; it returns
  // when the button is released.
  SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, saved ? 1 : 0, &ignored,
                        SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

void SetForceForegroundWindow(HWND window) {
  const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  const DWORD own = GetCurrentThreadId();
  const bool attach = foreground != own && foreground != 0;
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

}  // namespace sorami::win32
