#include "shell/linux/desktop_move.h"

#include <FL/Fl.H>

#include <chrono>

#include "shell/linux/x11.h"

namespace sorami {

namespace {

// The one move that runs (moves do not nest: the window takes no press during one).
Fl_Window* g_moving = nullptr;
bool g_leftReleased = false;

int DuringMove(int event, Fl_Window* window) {
  if (window == g_moving) {
    switch (event) {
      case FL_RELEASE:
        if (Fl::event_button() == FL_LEFT_MOUSE) g_leftReleased = true;
        Fl::pushed(nullptr);  // as the toolkit does for a release it delivers
        return 1;
      case FL_PUSH:
      case FL_DRAG:
      case FL_MOVE:
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      default:
        break;
    }
  }
  return Fl::handle_(event, window);
}

// Routes the toolkit's events through DuringMove for as long as it lives.
class MoveFilter {
 public:
  explicit MoveFilter(Fl_Window& window) : previous_(Fl::event_dispatch()) {
    g_moving = &window;
    g_leftReleased = false;
    Fl::event_dispatch(DuringMove);
  }
  ~MoveFilter() {
    Fl::event_dispatch(previous_);
    g_moving = nullptr;
  }
  MoveFilter(const MoveFilter&) = delete;
  MoveFilter& operator=(const MoveFilter&) = delete;

 private:
  Fl_Event_Dispatch previous_;
};

void FollowPointer(Fl_Window& window, PixelPoint pointer) {
  const std::optional<PixelPoint> origin = ClientOrigin(window);
  const PixelPoint start = origin ? *origin : PixelPoint{window.x(), window.y()};
  while (!g_leftReleased && window.shown() && (Fl::event_buttons() & FL_BUTTON1) != 0) {
    Fl::wait();
    const int left = start.x + Fl::event_x_root() - pointer.x;
    const int top = start.y + Fl::event_y_root() - pointer.y;
    if (left != window.x() || top != window.y()) window.position(left, top);
  }
}

// Whether the pointer leaves the press's place with the left button still down.
bool DraggedFrom(Fl_Window& window, PixelPoint pointer) {
  while (!g_leftReleased && window.shown() && (Fl::event_buttons() & FL_BUTTON1) != 0) {
    if (Fl::event_x_root() != pointer.x || Fl::event_y_root() != pointer.y) return true;
    Fl::wait();
  }
  return false;
}

// The manager moves the window and takes the release; the widget waits for
// the button to go up, as in its own move, so the move has ended on return.
void FollowManagerMove(Fl_Window& window) {
  constexpr double kPollSeconds = 0.02;
  while (window.shown()) {
    Fl::wait(kPollSeconds);
    if (!g_leftReleased && LeftButtonHeld()) continue;
    // A release queued for the widget before the pointer's state was asked is its own.
    Fl::wait(0);
    if (g_leftReleased) {
      // The button went up before the manager took the pointer: its move
      // would wait for a release that never comes.
      CancelManagerMove(window);
      return;
    }
    // The manager had the release; the toolkit still thinks the button is down.
    SendLeftRelease(window);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!g_leftReleased && window.shown() && std::chrono::steady_clock::now() < giveUp) {
      Fl::wait(kPollSeconds);
    }
    return;
  }
}

}  // namespace

void MoveWithPointer(Fl_Window& window) {
  if (!window.shown() || (Fl::event_buttons() & FL_BUTTON1) == 0 || g_moving != nullptr) return;
  const PixelPoint pointer{Fl::event_x_root(), Fl::event_y_root()};
  const MoveFilter filter(window);
  if (!ManagerSupports("_NET_WM_MOVERESIZE")) {
    FollowPointer(window, pointer);
    return;
  }
  // A click that does not move is no move. Asking only once the pointer
  // moves also keeps the manager from starting after a quick click's
  // release, which some managers would then wait for.
  if (!DraggedFrom(window, pointer)) return;
  // From the press's place, so the window keeps the pointer's whole way.
  StartManagerMove(window, pointer);
  FollowManagerMove(window);
}

}  // namespace sorami
