// The hover tip on X: a window of its own beside the widget, drawn at the
// widget's scale, in the program's one Japanese-capable face. Its title is
// its text, so tools that read windows by name read the tip too.
#pragma once

#include <FL/Fl_Window.H>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/wait_set.h"
#include "shell/hover_tip.h"

namespace sorami {

class TipPopup;

class FltkTipWindow final : public TipWindow, private Waiter {
 public:
  // How long the pointer rests before the tip shows: the GTK desktops' hover time.
  static constexpr std::chrono::milliseconds kHoverDelay{500};

  // The delay is a deadline in WAITS, there only while it runs.
  FltkTipWindow(Fl_Window& widget, int scale, WaitSet& waits, std::function<void()> elapsed);
  ~FltkTipWindow() override;
  FltkTipWindow(const FltkTipWindow&) = delete;
  FltkTipWindow& operator=(const FltkTipWindow&) = delete;

  void StartHoverDelay() override;
  void StopHoverDelay() override;
  void ShowTip(std::string_view text) override;
  void HideTip() override;

 private:
  void Wake(WaitSet::Clock::time_point now) override;

  Fl_Window& widget_;
  int scale_;
  WaitSet& waits_;
  std::function<void()> elapsed_;
  std::unique_ptr<TipPopup> popup_;  // made at the first show
};

}  // namespace sorami
