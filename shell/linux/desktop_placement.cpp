#include "shell/linux/desktop_placement.h"

#include <FL/Fl.H>

#include <chrono>
#include <optional>

#include "shell/linux/x11.h"
#include "shell/widget_layout.h"

namespace sorami {

namespace {

// A place where the window touches no screen (an unplugged monitor, a broken
// file) would leave a widget without a taskbar button out of reach: bring it
// to the nearest place inside the nearest screen's work area. A window that
// shows at least in part stays exactly where it was asked to be.
PixelPoint OnSomeScreen(PixelPoint asked, int side) {
  const Rect window{asked.x, asked.y, side, side};
  long long bestDistance = -1;
  PixelPoint best = asked;
  for (int n = 0; n < Fl::screen_count(); ++n) {
    Rect screen, work;
    Fl::screen_xywh(screen.left, screen.top, screen.width, screen.height, n);
    if (window.Overlaps(screen)) return asked;
    Fl::screen_work_area(work.left, work.top, work.width, work.height, n);
    const PixelPoint inside = NearestPlaceInside(asked, side, work);
    const long long dx = static_cast<long long>(inside.x) - asked.x;
    const long long dy = static_cast<long long>(inside.y) - asked.y;
    const long long distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = inside;
    }
  }
  return best;
}

}  // namespace

void FltkPlacement::Place(PixelPoint topLeft) {
  asked_ = OnSomeScreen(topLeft, side_);
  window_.position(asked_.x, asked_.y);
}

void FltkPlacement::ShowTopmost() {
  window_.show();
  AskAboveOthers(window_, /*skipTaskbar=*/true);
  AskOnEveryWorkspace(window_);
  SettleSizeAndPlace();
}

PixelPoint FltkPlacement::Position() const {
  if (!window_.shown()) return {window_.x(), window_.y()};
  const std::optional<PixelPoint> origin = ClientOrigin(window_);
  return origin ? *origin : PixelPoint{window_.x(), window_.y()};
}

// A window manager maps the window in its own time; the place and size are
// known only after that. Bounded: a manager that never maps it is not waited for.
void FltkPlacement::WaitUntilMapped() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!IsOnScreen(window_) && std::chrono::steady_clock::now() < giveUp) Fl::wait(0.05);
}

bool FltkPlacement::AtAskedPlaceAndSize() const {
  const std::optional<PixelPoint> origin = ClientOrigin(window_);
  const std::optional<Rect> size = ClientGeometry(window_);
  return origin && size && *origin == asked_ && size->width == side_ && size->height == side_;
}

// Some managers (tiling ones that float the widget) put a new window off the
// asked place by the frame they meant to give it, or raise it to a minimum
// size; once it is managed they follow a plain request. So the widget asks
// again, and starts where it was left.
void FltkPlacement::SettleSizeAndPlace() {
  WaitUntilMapped();
  if (!ClientOrigin(window_) || !ClientGeometry(window_) || AtAskedPlaceAndSize()) return;
  MoveResizeClient(window_, asked_.x, asked_.y, side_, side_);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < giveUp) {
    Fl::wait(0.05);
    if (AtAskedPlaceAndSize()) break;
  }
  window_.resize(asked_.x, asked_.y, side_, side_);
}

}  // namespace sorami
