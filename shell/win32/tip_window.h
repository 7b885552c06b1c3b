// The hover tip on Windows: the system's tooltip control, tracked by hand so
// that it lies beside the widget rather than under the pointer, over it. The
// hover delay is the system's own (TrackMouseEvent): nothing runs for it
// while the pointer is away.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <string>

#include "shell/hover_tip.h"
#include "shell/win32/dpi.h"
#include "shell/win32/handles.h"

namespace sorami::win32 {

class TooltipWindow final : public TipWindow {
 public:
  TooltipWindow(HWND widget, const DpiSource& dpi) : widget_(widget), dpi_(dpi) {}
  ~TooltipWindow() override;
  TooltipWindow(const TooltipWindow&) = delete;
  TooltipWindow& operator=(const TooltipWindow&) = delete;

  void StartHoverDelay() override;
  void StopHoverDelay() override;
  void ShowTip(std::string_view text) override;
  void HideTip() override;

  // From the widget's WM_MOUSEMOVE: the system reports the pointer's leaving
  // (WM_MOUSELEAVE) only when asked again after each time.
  void TrackLeaving();
  // WM_MOUSELEAVE came: the system no longer tracks the pointer.
  void Left() { tracking_ = false; }

 private:
  bool Create();
  // The system's tip font as it is at the widget's monitor's DPI, made anew
  // when that changed since the last tip.
  void UseFontForMonitor();

  HWND widget_;
  const DpiSource& dpi_;
  Font font_;
  int fontDpi_ = 0;
  HWND tip_ = nullptr;
  bool tracking_ = false;
  TOOLINFOW tool_{};
  std::wstring text_;  // the tool's text: the control reads it through tool_
};

}  // namespace sorami::win32
