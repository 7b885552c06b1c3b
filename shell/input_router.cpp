#include "shell/input_router.h"

#include <utility>

#include "core/widget_app.h"

namespace sorami {

const DisplayModel& InputRouter::Display() const {
  return app_.display();
}

float InputRouter::InKnob(int y) const {
  return static_cast<float>(y - KnobRect(Display()).top);
}

Element InputRouter::Target(int x, int y) const {
  return held_ ? *held_ : HitTest(Display(), x, y);
}

void InputRouter::Press(MouseButton button, int x, int y, bool secondClick) {
  // Before the menu or the move loop takes over.
  if (tip_) tip_->Interrupt();
  const bool firstButton = !held_;
  if (firstButton) held_ = HitTest(Display(), x, y);
  // Only the left button, pressed alone, ends a double-click.
  const bool doubleClick = firstButton && secondClick && button == MouseButton::Left;
  switch (*held_) {
    case Element::Knob:
      app_.KnobPress(button, InKnob(y));
      break;
    case Element::MuteBox:
      // A click is a press and a release on the box; a double-click's second press is not.
      if (button == MouseButton::Left) {
        armedMuteBox_ = doubleClick ? std::nullopt : ShownMuteBox(Display());
      }
      break;
    case Element::Glyph:
      if (doubleClick) {
        app_.DoubleClick();
      } else {
        app_.GlyphPress(button);
      }
      break;
    case Element::Background:
      if (doubleClick) {
        app_.DoubleClick();
      } else {
        app_.BackgroundPress(button);
      }
      break;
  }
}

void InputRouter::Move(int x, int y) {
  if (tip_ && !held_) tip_->PointerMoved();
  switch (Target(x, y)) {
    case Element::Knob:
      // Over the knob, with or without a button: a drag, or a postponed poll.
      app_.KnobMove(InKnob(y));
      break;
    case Element::Background:
      app_.BackgroundMove();
      break;
    case Element::MuteBox:
    case Element::Glyph:
      break;
  }
}

void InputRouter::Release(MouseButton button, int x, int y) {
  if (held_ == Element::Knob) app_.KnobRelease();  // any button's release
  if (held_ == Element::MuteBox && button == MouseButton::Left) {
    const std::optional<int> box = std::exchange(armedMuteBox_, std::nullopt);
    if (box && HitTest(Display(), x, y) == Element::MuteBox) app_.MuteBoxClick(*box);
  }
  if (button == MouseButton::Middle) Wheel(WheelStep::Snap);
}

void InputRouter::ButtonsUp() {
  held_.reset();
  armedMuteBox_.reset();
}

void InputRouter::CaptureLost() {
  if (held_ == Element::Knob) app_.KnobRelease();
  ButtonsUp();
}

void InputRouter::Wheel(WheelStep step) {
  // Against a second step started while the first lets the message loop run
  // (its fatal message box).
  if (wheelBusy_) return;
  wheelBusy_ = true;
  app_.Wheel(step);
  wheelBusy_ = false;
  RefreshHoverTip();
}

bool InputRouter::Key(const KeyInput& press) {
  const std::optional<KeyCommand> command = CommandForKey(press);
  // A key while a button holds an element would fight the pointer.
  if (!command || held_) return false;
  switch (*command) {
    case KeyCommand::LevelUp:
      Wheel(WheelStep::Up);
      break;
    case KeyCommand::LevelDown:
      Wheel(WheelStep::Down);
      break;
    case KeyCommand::ToggleMute:
      // As a click on the box that shows.
      if (const std::optional<int> box = ShownMuteBox(Display())) {
        app_.MuteBoxClick(*box);
      }
      RefreshHoverTip();
      break;
    case KeyCommand::OpenMenu:
      if (tip_) tip_->Interrupt();
      app_.KeyboardMenu();
      break;
  }
  return true;
}

void InputRouter::ShowHoverTipIn(TipWindow& window) {
  tip_.emplace(
      window, [](const void* app) { return static_cast<const WidgetApp*>(app)->HoverText(); },
      &app_);
}

void InputRouter::PointerLeft() {
  if (tip_) tip_->PointerLeft();
}

void InputRouter::HoverDelayElapsed() {
  if (tip_) tip_->DelayElapsed();
}

}  // namespace sorami
