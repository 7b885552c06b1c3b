#include "shell/win32/tip_window.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <utility>

#include "platform/win32/text.h"
#include "shell/tip_placement.h"

namespace sorami::win32 {

namespace {

constexpr int kGap = 4;  // between the widget and the tip, at 96 dots per inch

}  // namespace

TooltipWindow::~TooltipWindow() {
  if (tip_) DestroyWindow(tip_);  // before its font goes
}

bool TooltipWindow::Create() {
  if (tip_) return true;
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  tip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, widget_, nullptr,
                         nullptr, nullptr);
  if (!tip_) return false;
  // The record in the size every version of the control takes: the manifest
  // asks for no common controls 6, whose larger record version 5 refuses.
  tool_.cbSize = TTTOOLINFOW_V2_SIZE;
  tool_.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool_.hwnd = widget_;
  tool_.uId = 1;
  tool_.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool_));
  // One line, however long the name.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, -1);
  return true;
}

void TooltipWindow::TrackLeaving() {
  if (tracking_) return;
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, widget_, HOVER_DEFAULT};
  tracking_ = TrackMouseEvent(&track) != FALSE;
}

void TooltipWindow::StartHoverDelay() {
  // The system's hover time (SPI_GETMOUSEHOVERTIME), counted again from the
  // pointer's last move; WM_MOUSEHOVER ends it.
  TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, widget_, HOVER_DEFAULT};
  tracking_ = TrackMouseEvent(&track) != FALSE;
}

void TooltipWindow::StopHoverDelay() {
  TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_CANCEL, widget_, HOVER_DEFAULT};
  TrackMouseEvent(&track);
}

void TooltipWindow::UseFontForMonitor() {
  const int dpi = dpi_.WindowDpi(widget_);
  if (dpi == fontDpi_) return;
  // The control's own font is the system's at the system's DPI; the metrics
  // are at that DPI too.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
  LOGFONTW font = metrics.lfStatusFont;
  font.lfHeight = MulDiv(font.lfHeight, dpi, LogicalDpi(LOGPIXELSY));
  Font made(CreateFontIndirectW(&font));
  if (!made) return;
  SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(made.get()), FALSE);
  font_ = std::move(made);  // the control's old font goes only once it has the new one
  fontDpi_ = dpi;
}

void TooltipWindow::ShowTip(std::string_view text) {
  if (!Create()) return;
  UseFontForMonitor();
  text_ = Wide(text);
  tool_.lpszText = text_.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool_));
  // The window's own text too: what reads windows by their titles reads the tip.
  SetWindowTextW(tip_, text_.c_str());

  RECT widget{};
  GetWindowRect(widget_, &widget);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(widget_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  const DWORD bubble = static_cast<DWORD>(
      SendMessageW(tip_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool_)));
  const int side = widget.right - widget.left;
  const PixelPoint at = TipPlace(
      {widget.left, widget.top, side, side}, LOWORD(bubble), HIWORD(bubble),
      {area.left, area.top, area.right - area.left, area.bottom - area.top}, kGap * (side / 32));
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool_));
}

void TooltipWindow::HideTip() {
  if (tip_) SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_));
}

}  // namespace sorami::win32
