// The hover tip on X: a window of its own beside the widget, drawn at the
// widget's scale, in the program's one Japanese-capable face. Its title is
// its text, so tools that read windows by name read the tip too.
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <string>

#include "shell/hover_tip.h"

namespace sorami {

class TipPopup;

class FltkTipWindow final : public TipWindow {
 public:
  // How long the pointer rests before the tip shows: the GTK desktops' hover time.
  static constexpr double kHoverDelaySeconds = 0.5;

  FltkTipWindow(Fl_Window& widget, int scale, std::function<void()> elapsed);
  ~FltkTipWindow() override;
  FltkTipWindow(const FltkTipWindow&) = delete;
  FltkTipWindow& operator=(const FltkTipWindow&) = delete;

  void StartHoverDelay() override;
  void StopHoverDelay() override;
  void ShowTip(std::string_view text) override;
  void HideTip() override;

  // The delay is FLTK's timeout: while it runs, the main loop sleeps in FLTK's wait.
  bool delayRunning() const { return delayRunning_; }

 private:
  static void Elapsed(void* self);

  Fl_Window& widget_;
  int scale_;
  std::function<void()> elapsed_;
  bool delayRunning_ = false;
  std::unique_ptr<TipPopup> popup_;  // made at the first show
};

}  // namespace sorami
