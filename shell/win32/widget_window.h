// The widget window: draws the core's display model and hands its input to the input router.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "core/ports.h"
#include "core/wheel_notches.h"
#include "core/widget_app.h"
#include "shell/face.h"
#include "shell/input_router.h"
#include "shell/win32/about_box.h"
#include "shell/win32/dpi.h"
#include "shell/win32/handles.h"
#include "shell/win32/scaled_cursor.h"
#include "shell/win32/tip_window.h"

namespace sorami::win32 {

class WidgetWindow final : public DesktopPort, public PollTimer {
 public:
  explicit WidgetWindow(const DpiSource& dpi = SystemDpiSource()) : dpi_(dpi), aboutBox_(dpi) {}
  WidgetWindow(const WidgetWindow&) = delete;
  WidgetWindow& operator=(const WidgetWindow&) = delete;

  // Creates the window hidden: the 32x32 face at the whole-number scale of the
  // window's own DPI, 32 x scale device pixels square; KIND's class and title.
  bool Create(HINSTANCE instance, DeviceKind kind = DeviceKind::Output);
  void Attach(WidgetApp& app);
  HWND handle() const { return window_; }
  // Repaints what the last operation changed on the face.
  void SyncDisplay();

  // PollTimer. Stop ends the timer at once, also inside its own tick: the
  // fatal box stops it before its message loop could run further ticks.
  void Start() override;
  void Stop() override;

  // DesktopPort
  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  int ScreenWidthPixels() const override;
  int WorkAreaHeightPixels() const override;
  int WindowSizePixels() const override;
  PixelPoint WindowPosition() const override;
  void PlaceWindow(PixelPoint topLeft) override;
  // Windows' caption names the system.
  static constexpr std::string_view kKeepSystemVolumeCaption = "起動時のWindowsの設定を有効";

  void ShowAboveOthers() override;
  void MoveWithPointer() override;
  void TakeFocus() override;
  std::string_view KeepSystemVolumeCaption() const override { return kKeepSystemVolumeCaption; }
  std::optional<MenuCommand> PopupMenu(const OptionMenu& menu) override;
  std::optional<MenuCommand> PopupMenuAtWidget(const OptionMenu& menu) override;
  void ShowAboutBoxModal() override;
  void CloseAboutBox() override;
  void EndProcess() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void FollowButtons();
  bool SetCursorForPointer();
  // A key the widget answers; false to leave it to the system.
  bool Key(WPARAM virtualKey);
  void Paint();
  // Draws, takes input and sizes the window at this many device pixels per face pixel.
  void UseScale(int scale);
  void OnDpiChanged(int dpi, const RECT& suggested);
  const DisplayModel& Model() const;

  const DpiSource& dpi_;
  HWND window_ = nullptr;
  WidgetApp* app_ = nullptr;
  std::optional<InputRouter> router_;
  std::optional<TooltipWindow> tip_;
  DisplayModel drawn_;
  FaceCache face_{PixelLayout::Bgrx};
  // Device pixels per face pixel.
  int scale_ = 1;
  HandCursor hand_;
  HCURSOR arrow_ = nullptr;
  WheelNotches wheelNotches_;
  AboutBox aboutBox_;
};

}  // namespace sorami::win32
