// The desktop around the widget window, for the core: screen metrics, the
// window's place, moves, focus, the context menu and the about box.
#pragma once

#include <string_view>

#include "core/ports.h"
#include "shell/linux/about_box.h"
#include "shell/linux/desktop_placement.h"
#include "shell/linux/desktop_settings.h"
#include "shell/linux/widget_window.h"

namespace sorami {

class FltkDesktop final : public DesktopPort {
 public:
  FltkDesktop(FltkWidgetWindow& window, const DesktopMetrics& metrics)
      : window_(window),
        metrics_(metrics),
        placement_(window, window.side()),
        about_(metrics.scale) {}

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
};

}  // namespace sorami
