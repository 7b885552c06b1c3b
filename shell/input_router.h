// The widget's pointer and wheel input, routed to the element it lands on.
// A window layer only turns its native events into these calls, with
// positions in face pixels; what each element does with them lives here.
#pragma once

#include <optional>

#include "core/widget.h"
#include "shell/hover_tip.h"
#include "shell/key_commands.h"
#include "shell/widget_layout.h"

namespace sorami {

class WidgetApp;

class InputRouter {
 public:
  explicit InputRouter(WidgetApp& app) : app_(app) {}

  // A button went down. secondClick: the platform pairs this press with the
  // one before it by the desktop's double-click time and distance.
  void Press(MouseButton button, int x, int y, bool secondClick);
  void Move(int x, int y);
  void Release(MouseButton button, int x, int y);
  // No button is held any more: after the last release, or when a menu or a
  // window move took the release. The element pressed first lets go.
  void ButtonsUp();
  // The pointer was taken away while a button was held: a drag ends there.
  void CaptureLost();
  // A wheel notch, or the middle button's release.
  void Wheel(WheelStep step);
  // A key while the widget has the keyboard focus; false when it is not the
  // widget's, so the system handles it as it would.
  bool Key(const KeyInput& press);

  // The tip that names the output, in the window layer's tip window.
  void ShowHoverTipIn(TipWindow& window);
  // The pointer left the widget's window.
  void PointerLeft();
  void HoverDelayElapsed();
  // After anything that may change what the widget shows.
  void RefreshHoverTip() {
    if (tip_) tip_->Refresh();
  }
  const HoverTip* hoverTip() const { return tip_ ? &*tip_ : nullptr; }

  // The element that gets the input at a point: while a button is held, the
  // one the first press landed on, wherever the pointer is now.
  Element Target(int x, int y) const;
  bool holding() const { return held_.has_value(); }
  bool HandCursorAt(int x, int y) const { return Target(x, y) == Element::Knob; }

 private:
  const DisplayModel& Display() const;
  // The pointer's y inside the knob: the grab offset a drag keeps.
  float InKnob(int y) const;

  WidgetApp& app_;
  std::optional<Element> held_;
  // The box a left press armed; a left release on the box clicks it.
  std::optional<int> armedMuteBox_;
  bool wheelBusy_ = false;
  std::optional<HoverTip> tip_;
};

}  // namespace sorami
