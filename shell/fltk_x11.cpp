/*
 * Speaks Xlib directly over the toolkit's display connection. Changes go out as property writes,
 * client messages to the root window or plain window requests, and the functions that make them
 * end with XFlush, so they leave without waiting for the event loop. The queries ask the server
 * itself and treat a failed call as no answer. Each public function tests shown() first, as there
 * is an X window to name only then.
 */
#include "shell/fltk_x11.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <array>

namespace sorami {

namespace {

Atom AtomNamed(const char* name) {
  return XInternAtom(fl_display, name, False);
}

// The two masks deliver the event to the client that selected them on the root, the window
// manager; the window field names the window it is about.
void SendToRoot(Window window, Atom message, const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

constexpr long kNetWmStateAdd = 1;
// Source "pager": a direct request of the user, which focus-stealing
// prevention lets through.
constexpr long kSourcePager = 2;

}  // namespace

void AskAboveOthers(Fl_Window& window, bool skipTaskbar) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  const Atom state = AtomNamed("_NET_WM_STATE");
  const Atom above = AtomNamed("_NET_WM_STATE_ABOVE");
  const Atom skip = AtomNamed("_NET_WM_STATE_SKIP_TASKBAR");

  // A window manager that has not yet managed the new window reads the
  // property; one that already has takes the message.
  std::array<Atom, 2> states{above, skip};
  // The order in states matters: a count of 1 sends only the first atom, so skip must stay second.
  // Replace mode drops any states set before.
  XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), skipTaskbar ? 2 : 1);
  SendToRoot(xid, state,
             {kNetWmStateAdd, static_cast<long>(above), skipTaskbar ? static_cast<long>(skip) : 0L,
              kSourcePager, 0});
  if (skipTaskbar) {
    // Utility windows get no taskbar entry even where the state is ignored.
    const Atom utility = AtomNamed("_NET_WM_WINDOW_TYPE_UTILITY");
    XChangeProperty(fl_display, xid, AtomNamed("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&utility), 1);
  }
  XFlush(fl_display);
}

void ActivateWindow(Fl_Window& window) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  XRaiseWindow(fl_display, xid);
  SendToRoot(xid, AtomNamed("_NET_ACTIVE_WINDOW"), {kSourcePager, CurrentTime, 0, 0, 0});
  // Focus can go only to a window that is on the screen.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(fl_display, xid, &attributes) != 0 &&
      attributes.map_state == IsViewable) {
    // Asked of the server too, so focus moves even if no manager answers the message; on an
    // unviewable window this is a BadMatch error.
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
  }
  XFlush(fl_display);
}

bool IsOnScreen(Fl_Window& window) {
  if (!window.shown()) return false;
  XWindowAttributes attributes{};
  return XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

std::optional<PixelPoint> ClientOrigin(Fl_Window& window) {
  if (!window.shown()) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // Translates the window's own (0, 0) to the root: an area 4, 24 inside a frame at 100, 200 gives
  // 104, 224.
  if (XTranslateCoordinates(fl_display, fl_xid(&window), DefaultRootWindow(fl_display), 0, 0, &x,
                            &y, &child) == 0) {
    return std::nullopt;
  }
  return PixelPoint{x, y};
}

std::optional<Rect> ClientGeometry(Fl_Window& window) {
  if (!window.shown()) return std::nullopt;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // Here x and y are relative to the parent, so inside a manager's frame they differ from
  // ClientOrigin.
  if (XGetGeometry(fl_display, fl_xid(&window), &root, &x, &y, &width, &height, &border, &depth) ==
      0) {
    return std::nullopt;
  }
  return Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
}

void MoveResizeClient(Fl_Window& window, int x, int y, int width, int height) {
  if (!window.shown()) return;
  // Both sizes must be above zero: X rejects 0, and a negative one wraps in the cast.
  XMoveResizeWindow(fl_display, fl_xid(&window), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(fl_display);
}

}  // namespace sorami
