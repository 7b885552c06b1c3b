#include "shell/linux/x11.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>

#include <array>
#include <cstring>
#include <memory>

namespace sorami {

namespace {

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
// Source "application", for the move: the user pressed in the window itself.
constexpr long kSourceApplication = 1;
// _NET_WM_DESKTOP's "every desktop".
constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kMoveResizeMove = 8;
constexpr long kMoveResizeCancel = 11;

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};

// A 32-bit property as Xlib gives it (longs); empty when missing, of another
// type, or on a window that has gone.
std::vector<unsigned long> LongProperty(Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  const XErrorTrap trap;
  const int status = XGetWindowProperty(fl_display, window, property, 0, 4096, False, type,
                                        &actualType, &format, &count, &after, &raw);
  const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (status != Success || trap.Failed() || data == nullptr || format != 32 || actualType != type) {
    return {};
  }
  std::vector<unsigned long> values(count);
  std::memcpy(values.data(), data.get(), count * sizeof(unsigned long));
  return values;
}

// The manager's check window, which names itself: only a running manager has one.
bool ManagerRuns() {
  const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
  const std::vector<unsigned long> root =
      LongProperty(DefaultRootWindow(fl_display), check, XA_WINDOW);
  if (root.size() != 1) return false;
  const std::vector<unsigned long> self = LongProperty(root[0], check, XA_WINDOW);
  return self.size() == 1 && self[0] == root[0];
}

}  // namespace

bool XErrorTrap::failed_ = false;
unsigned long XErrorTrap::first_ = 0;
XErrorHandler XErrorTrap::previous_ = nullptr;

namespace {

// Until the server has answered every request made so far, an error of one
// of them may still be on its way.
void AwaitAnswers() {
  if (LastKnownRequestProcessed(fl_display) + 1 < NextRequest(fl_display)) {
    XSync(fl_display, False);
  }
}

}  // namespace

XErrorTrap::XErrorTrap() {
  failed_ = false;
  first_ = NextRequest(fl_display);
  previous_ = XSetErrorHandler(&XErrorTrap::Note);
}

XErrorTrap::~XErrorTrap() {
  AwaitAnswers();
  XSetErrorHandler(previous_);
}

bool XErrorTrap::Failed() const {
  AwaitAnswers();
  return failed_;
}

// An error of a request from before the trap goes where it would have gone.
int XErrorTrap::Note(Display* display, XErrorEvent* error) {
  if (error->serial < first_) return previous_ != nullptr ? previous_(display, error) : 0;
  failed_ = true;
  return 0;
}

Atom AtomNamed(const char* name) {
  return XInternAtom(fl_display, name, False);
}

bool ManagerSupports(const char* hint) {
  if (!ManagerRuns()) return false;
  const Atom wanted = AtomNamed(hint);
  for (const unsigned long atom :
       LongProperty(DefaultRootWindow(fl_display), AtomNamed("_NET_SUPPORTED"), XA_ATOM)) {
    if (atom == wanted) return true;
  }
  return false;
}

void AskAboveOthers(Fl_Window& window, bool skipTaskbar) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  const Atom state = AtomNamed("_NET_WM_STATE");
  const Atom above = AtomNamed("_NET_WM_STATE_ABOVE");
  const Atom skip = AtomNamed("_NET_WM_STATE_SKIP_TASKBAR");

  // A window manager that has not yet managed the new window reads the
  // property; one that already has takes the message.
  std::array<Atom, 2> states{above, skip};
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

void AskOnEveryWorkspace(Fl_Window& window) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  // Read when the manager takes the window on, or asked of one that has.
  const Atom desktop = AtomNamed("_NET_WM_DESKTOP");
  const long all = kAllDesktops;
  XChangeProperty(fl_display, xid, desktop, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&all), 1);
  SendToRoot(xid, desktop, {kAllDesktops, kSourcePager, 0, 0, 0});
  // Managers that keep a sticky state apart from the desktop number want
  // that too; added after the states AskAboveOthers has set.
  if (ManagerSupports("_NET_WM_STATE_STICKY")) {
    const Atom state = AtomNamed("_NET_WM_STATE");
    const Atom sticky = AtomNamed("_NET_WM_STATE_STICKY");
    XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&sticky), 1);
    SendToRoot(xid, state, {kNetWmStateAdd, static_cast<long>(sticky), 0, kSourcePager, 0});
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
  if (XGetGeometry(fl_display, fl_xid(&window), &root, &x, &y, &width, &height, &border, &depth) ==
      0) {
    return std::nullopt;
  }
  return Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
}

void MoveResizeClient(Fl_Window& window, int x, int y, int width, int height) {
  if (!window.shown()) return;
  XMoveResizeWindow(fl_display, fl_xid(&window), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(fl_display);
}

bool StartManagerMove(Fl_Window& window, PixelPoint pointer) {
  if (!window.shown()) return false;
  // The manager can grab the pointer only once the press's own grab is gone.
  XUngrabPointer(fl_display, CurrentTime);
  SendToRoot(fl_xid(&window), AtomNamed("_NET_WM_MOVERESIZE"),
             {pointer.x, pointer.y, kMoveResizeMove, Button1, kSourceApplication});
  XFlush(fl_display);
  return true;
}

void CancelManagerMove(Fl_Window& window) {
  if (!window.shown()) return;
  SendToRoot(fl_xid(&window), AtomNamed("_NET_WM_MOVERESIZE"),
             {0, 0, kMoveResizeCancel, Button1, kSourceApplication});
  XFlush(fl_display);
}

bool LeftButtonHeld() {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(fl_display, DefaultRootWindow(fl_display), &root, &child, &rootX, &rootY, &x, &y,
                &mask);
  return (mask & Button1Mask) != 0;
}

void SendLeftRelease(Fl_Window& window) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  XEvent event{};
  XButtonEvent& release = event.xbutton;
  release.type = ButtonRelease;
  release.display = fl_display;
  release.window = xid;
  release.root = DefaultRootWindow(fl_display);
  release.time = CurrentTime;
  Window child = 0;
  unsigned mask = 0;
  XQueryPointer(fl_display, xid, &release.root, &child, &release.x_root, &release.y_root,
                &release.x, &release.y, &mask);
  release.state = mask | Button1Mask;
  release.button = Button1;
  release.same_screen = True;
  XSendEvent(fl_display, xid, False, ButtonReleaseMask, &event);
  XFlush(fl_display);
}

}  // namespace sorami
