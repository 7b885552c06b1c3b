// Where the widget window learns its dots per inch: the window's own, on the
// monitor it is on, where the system knows it; else the system's one value.
#pragma once

#include <windows.h>

namespace sorami::win32 {

// WM_GETDPISCALEDSIZE, from Windows 10 1703: past the headers' system version.
inline constexpr UINT kGetDpiScaledSize = 0x02E4;

class DpiSource {
 public:
  virtual ~DpiSource() = default;
  // The window's dots per inch; a window not yet made gets the system's.
  virtual int WindowDpi(HWND window) const = 0;
  // What the window's frame and caption add to its client area at that DPI
  // (Windows 10 1607 on); on older systems, the frame it has now.
  virtual SIZE FrameAtDpi(HWND window, int dpi) const;
};

// What the window's frame and caption add to its client area now.
SIZE PresentFrame(HWND window);

// GetDpiForWindow from Windows 10 1607 on, looked up at run time so that the
// program still starts on older systems, which get the screen's LOGPIXELSY.
const DpiSource& SystemDpiSource();

// The system's one resolution, which positions in twips are counted in on
// every monitor: 1440 twips per inch at this many dots.
int LogicalDpi(int axis);

// Keeps the dialog manager (Windows 10 1703 on) from resizing a dialog and its
// controls and fonts at a DPI change: a dialog that lays itself out anew at
// WM_DPICHANGED keeps all of its parts at one scale. Nothing on older systems,
// which rescale no dialog.
void TurnOffDialogRescaling(HWND dialog);

}  // namespace sorami::win32
