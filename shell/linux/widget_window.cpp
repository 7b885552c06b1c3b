#include "shell/linux/widget_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <chrono>

#include "core/widget_app.h"
#include "shell/display_scale.h"

namespace sorami {

namespace {

std::optional<MouseButton> ButtonOf(int fltkButton) {
  switch (fltkButton) {
    case FL_LEFT_MOUSE:
      return MouseButton::Left;
    case FL_MIDDLE_MOUSE:
      return MouseButton::Middle;
    case FL_RIGHT_MOUSE:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}

bool AnyButtonHeld() {
  return (Fl::event_buttons() & (FL_BUTTON1 | FL_BUTTON2 | FL_BUTTON3)) != 0;
}

void SyncCheck(void* window) {
  static_cast<FltkWidgetWindow*>(window)->Sync();
}

void OnClose(Fl_Widget*, void* data) {
  // Escape is FLTK's own way of closing a window; the widget has no such key.
  if (Fl::event() == FL_SHORTCUT) return;
  if (WidgetApp* app = static_cast<FltkWidgetWindow*>(data)->app()) app->Exit();
}

const DisplayModel kNothingYet{};

// The X server's time of the event being handled, for pairing presses; a press
// without its X event (none in practice) takes the local clock.
std::uint32_t EventTimeMs() {
  if (fl_xevent != nullptr && fl_xevent->type == ButtonPress) {
    return static_cast<std::uint32_t>(fl_xevent->xbutton.time);
  }
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

int SafeScale(int scale) {
  return scale < 1 ? 1 : scale;
}

}  // namespace

FltkWidgetWindow::FltkWidgetWindow(const DesktopMetrics& metrics, WaitSet& waits, DeviceKind kind)
    : Fl_Double_Window(0, 0, kFaceSize * SafeScale(metrics.scale),
                       kFaceSize * SafeScale(metrics.scale),
                       kind == DeviceKind::Input ? "マイク" : "Form1"),
      scale_(SafeScale(metrics.scale)),
      doubleClicks_(metrics.doubleClickMs),
      hand_(art::HandCursor(), std::nullopt, SafeScale(metrics.scale)),
      icon_(art::WindowIcon()),
      metrics_(metrics),
      placement_(*this, side()),
      about_(metrics.scale),
      timer_(waits) {
  timer_.OnTick([this] {
    if (app_ != nullptr) app_->PollTick();
  });
  end();
  border(0);
  // Equal limits: a floating window manager is asked to keep the exact size.
  size_range(side(), side(), side(), side());
  force_position(1);  // the load sequence decides where the widget goes
  xclass(kind == DeviceKind::Input ? kMicrophoneClass : kOutputClass);
  icon(&icon_.image());
  callback(OnClose, this);
  // Every model change, from input or from the poll, reaches the screen before
  // the loop waits again, also inside a menu or a window move.
  Fl::add_check(SyncCheck, this);
}

FltkWidgetWindow::~FltkWidgetWindow() {
  Fl::remove_check(SyncCheck, this);
}

void FltkWidgetWindow::Attach(WidgetApp& app) {
  app_ = &app;
  router_.emplace(app);
}

void FltkWidgetWindow::ShowHoverTipOn(WaitSet& waits) {
  if (!router_) return;
  tip_.emplace(*this, scale_, waits, [this] { router_->HoverDelayElapsed(); });
  router_->ShowHoverTipIn(*tip_);
}

const DisplayModel& FltkWidgetWindow::Display() const {
  return app_ != nullptr ? app_->display() : kNothingYet;
}

void FltkWidgetWindow::Sync() {
  if (!shown()) return;
  if (router_) router_->RefreshHoverTip();  // nothing while the tip is away
  // The idle loop's usual case: nothing touched the display since it was drawn.
  const std::uint64_t revision = app_ != nullptr ? app_->displayRevision() : 0;
  if (everDrawn_ && revision == drawnRevision_) return;
  drawnRevision_ = revision;
  const DisplayModel& now = Display();
  if (everDrawn_ && now == drawn_) return;
  if (!everDrawn_) {
    redraw();
  } else {
    for (const Rect& r : ChangedAreas(drawn_, now)) Damage(r);
  }
  drawn_ = now;
  everDrawn_ = true;
}

void FltkWidgetWindow::Damage(const Rect& faceArea) {
  damage(FL_DAMAGE_ALL, faceArea.left * scale_, faceArea.top * scale_, faceArea.width * scale_,
         faceArea.height * scale_);
}

void FltkWidgetWindow::draw() {
  const Face& face = face_.For(Display(), scale_);
  fl_draw_image(face.pixels.data(), 0, 0, face.side, face.side, face.depth());
}

int FltkWidgetWindow::FaceX() const {
  return FacePixel(Fl::event_x(), scale_);
}

int FltkWidgetWindow::FaceY() const {
  return FacePixel(Fl::event_y(), scale_);
}

int FltkWidgetWindow::handle(int event) {
  if (!router_) return Fl_Double_Window::handle(event);
  switch (event) {
    case FL_PUSH:
      return HandlePush();
    case FL_RELEASE:
      return HandleRelease();
    case FL_DRAG:
    case FL_MOVE:
    case FL_ENTER:
      HandleMove();
      return 1;
    case FL_LEAVE:
      if (!router_->holding()) UpdateCursor(false);
      router_->PointerLeft();
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;  // the window takes the keyboard
    case FL_KEYBOARD:
      return HandleKey();
    case FL_MOUSEWHEEL:
      // One event per notch, positive toward the user.
      if (Fl::event_dy() != 0) router_->Wheel(Fl::event_dy() < 0 ? WheelStep::Up : WheelStep::Down);
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

int FltkWidgetWindow::HandlePush() {
  const std::optional<MouseButton> button = ButtonOf(Fl::event_button());
  if (!button) return 1;
  const int px = FaceX(), py = FaceY();
  // Paired by the desktop's own time, not the toolkit's fixed one.
  const bool paired =
      !router_->holding() &&
      doubleClicks_.Press(EventTimeMs(), Fl::event_x_root(), Fl::event_y_root(), Fl::event_button(),
                          static_cast<int>(router_->Target(px, py)));
  router_->Press(*button, px, py, paired);
  FollowButtons(px, py);
  return 1;
}

int FltkWidgetWindow::HandleKey() {
  KeyInput input;
  switch (Fl::event_key()) {
    case FL_Up:
      input.key = Key::Up;
      break;
    case FL_Down:
      input.key = Key::Down;
      break;
    case FL_Left:
      input.key = Key::Left;
      break;
    case FL_Right:
      input.key = Key::Right;
      break;
    case 'm':
      input.key = Key::M;
      break;
    case FL_Menu:
      input.key = Key::Menu;
      break;
    case FL_F + 10:
      input.key = Key::F10;
      break;
    default:
      return 0;  // the toolkit's and the window manager's own (Escape, Alt+F4)
  }
  input.shift = Fl::event_state(FL_SHIFT) != 0;
  input.control = Fl::event_state(FL_CTRL) != 0;
  input.alt = Fl::event_state(FL_ALT | FL_META) != 0;
  return router_->Key(input) ? 1 : 0;
}

int FltkWidgetWindow::HandleRelease() {
  const int px = FaceX(), py = FaceY();
  if (const std::optional<MouseButton> button = ButtonOf(Fl::event_button())) {
    router_->Release(*button, px, py);
  }
  FollowButtons(px, py);
  return 1;
}

void FltkWidgetWindow::HandleMove() {
  const int px = FaceX(), py = FaceY();
  UpdateCursor(router_->HandCursorAt(px, py));
  router_->Move(px, py);
}

// X holds the pointer for the window while a button is down; a menu or a move
// loop may have taken the release.
void FltkWidgetWindow::FollowButtons(int faceX, int faceY) {
  if (!AnyButtonHeld()) router_->ButtonsUp();
  UpdateCursor(router_->HandCursorAt(faceX, faceY));
}

void FltkWidgetWindow::UpdateCursor(bool overKnob) {
  if (overKnob == handCursor_) return;
  handCursor_ = overKnob;
  if (overKnob) {
    cursor(&hand_.image(), art::kCursorHotX * scale_, art::kCursorHotY * scale_);
  } else {
    cursor(FL_CURSOR_DEFAULT);
  }
}

}  // namespace sorami
