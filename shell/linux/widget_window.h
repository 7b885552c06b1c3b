// The 32x32 widget window: draws the core's display model and hands every
// press, move, release and wheel turn to the input router. It is also the
// desktop around it for the core (screen metrics, its place, moves, focus, the
// context menu and the about box) and the poll timer, as on Windows. On a
// high-resolution desktop the face is drawn at a whole-number scale and every
// input position is taken back to the face's own pixels.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ports.h"
#include "core/widget.h"
#include "mixer/mixer_driver.h"
#include "platform/linux/program_loop.h"
#include "platform/linux/program_wait.h"
#include "platform/linux/wait_set.h"
#include "shell/double_click.h"
#include "shell/face.h"
#include "shell/input_router.h"
#include "shell/linux/about_box.h"
#include "shell/linux/desktop_placement.h"
#include "shell/linux/desktop_settings.h"
#include "shell/linux/picture.h"
#include "shell/linux/poll_timer.h"
#include "shell/linux/tip_window.h"
#include "shell/widget_layout.h"

namespace sorami {

class WidgetApp;

class FltkWidgetWindow final : public Fl_Double_Window,
                               public DesktopPort,
                               public PollTimer,
                               public LoopView {
 public:
  // The poll timer's deadline is kept in WAITS. The microphone's widget has a
  // window class of its own, so that a window manager's rules can tell the two apart.
  explicit FltkWidgetWindow(const DesktopMetrics& metrics = {}, WaitSet& waits = ProgramWait(),
                            DeviceKind kind = DeviceKind::Output);
  ~FltkWidgetWindow() override;
  FltkWidgetWindow(const FltkWidgetWindow&) = delete;
  FltkWidgetWindow& operator=(const FltkWidgetWindow&) = delete;

  // The app exists only after the window (it needs the desktop around it).
  void Attach(WidgetApp& app);
  // The tip that names the output, its hover delay a deadline in the set.
  void ShowHoverTipOn(WaitSet& waits);
  WidgetApp* app() const { return app_; }

  // Repaints when the model differs from what was drawn last.
  void Sync() override;
  int scale() const { return scale_; }
  // The window's side in device pixels.
  int side() const { return kFaceSize * scale_; }

  // PollTimer
  void Start() override { timer_.Start(); }
  void Stop() override { timer_.Stop(); }

  // DesktopPort (widget_window_desktop.cpp)
  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  int ScreenWidthPixels() const override;
  int WorkAreaHeightPixels() const override;
  int WindowSizePixels() const override;
  PixelPoint WindowPosition() const override;
  void PlaceWindow(PixelPoint topLeft) override;
  static constexpr const char* kOutputClass = "sorami";
  static constexpr const char* kMicrophoneClass = "sorami-microphone";
  // The widget keeps the volume of the system, whatever sound system that is.
  static constexpr std::string_view kKeepSystemVolumeCaption = "起動時のシステムの設定を有効";

  void ShowAboveOthers() override;
  void MoveWithPointer() override;
  void TakeFocus() override;
  std::string_view KeepSystemVolumeCaption() const override { return kKeepSystemVolumeCaption; }
  std::optional<MenuCommand> PopupMenu(const OptionMenu& menu) override;
  std::optional<MenuCommand> PopupMenuAtWidget(const OptionMenu& menu) override;
  void ShowAboutBoxModal() override;
  void CloseAboutBox() override;
  void EndProcess() override;

  int handle(int event) override;
  void draw() override;

 private:
  const DisplayModel& Display() const;
  int HandlePush();
  int HandleRelease();
  int HandleKey();
  void HandleMove();
  void FollowButtons(int faceX, int faceY);
  void UpdateCursor(bool overKnob);
  void Damage(const Rect& faceArea);
  int FaceX() const;
  int FaceY() const;

  WidgetApp* app_ = nullptr;
  std::optional<InputRouter> router_;
  std::optional<FltkTipWindow> tip_;
  int scale_ = 1;
  DoubleClickDetector doubleClicks_;
  DisplayModel drawn_;
  std::uint64_t drawnRevision_ = 0;
  bool everDrawn_ = false;
  bool handCursor_ = false;
  FaceCache face_{PixelLayout::Rgb};
  FltkPicture hand_;
  FltkPicture icon_;
  DesktopMetrics metrics_;
  FltkPlacement placement_;
  FltkAboutBox about_;
  WaitSetPollTimer timer_;
};

}  // namespace sorami
