// The desktop around the widget window, for the core: screen metrics, the
// window's place, moves, focus, the context menu and the about box; and the
// poll timer, whose ticks go to the window's app. The window itself is
// FLTK's class (widget_window.h); on Windows one class is all three.
#pragma once

#include <string_view>

#include "core/ports.h"
#include "core/widget_app.h"
#include "platform/linux/wait_set.h"
#include "shell/linux/about_box.h"
#include "shell/linux/desktop_placement.h"
#include "shell/linux/desktop_settings.h"
#include "shell/linux/poll_timer.h"
#include "shell/linux/widget_window.h"

namespace sorami {

class FltkDesktop final : public DesktopPort, public PollTimer {
 public:
  // The poll timer's deadline is kept in WAITS.
  FltkDesktop(FltkWidgetWindow& window, const DesktopMetrics& metrics, WaitSet& waits)
      : window_(window),
        metrics_(metrics),
        placement_(window, window.side()),
        about_(metrics.scale),
        timer_(waits) {
    timer_.OnTick([this] {
      if (WidgetApp* app = window_.app()) app->PollTick();
    });
  }

  // PollTimer
  void Start() override { timer_.Start(); }
  void Stop() override { timer_.Stop(); }

  // DesktopPort
  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  int ScreenWidthPixels() const override;
  int WorkAreaHeightPixels() const override;
  int WindowSizePixels() const override;
  PixelPoint WindowPosition() const override;
  void PlaceWindow(PixelPoint topLeft) override;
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

 private:
  FltkWidgetWindow& window_;
  DesktopMetrics metrics_;
  FltkPlacement placement_;
  FltkAboutBox about_;
  WaitSetPollTimer timer_;
};

}  // namespace sorami
