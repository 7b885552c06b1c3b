// What a borderless desktop widget asks of the X window manager. Every call
// is a request: without a window manager nothing changes, and that is fine.
#pragma once

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <optional>

#include "core/ports.h"
#include "shell/widget_layout.h"

namespace sorami {

// Catches the X errors of the requests made while it lives (a window that
// went away meanwhile), instead of the toolkit's handler reporting them.
// Errors are told apart by request number, so the trap waits for the server
// only where a request without a reply is still unanswered.
class XErrorTrap {
 public:
  XErrorTrap();
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // Whether any request made so far under the trap failed.
  bool Failed() const;

 private:
  static int Note(Display*, XErrorEvent*);
  static bool failed_;
  static unsigned long first_;  // the first request under the trap
  static XErrorHandler previous_;
};

// The display's atom of that name, made if it does not exist yet.
Atom AtomNamed(const char* name);

// Whether a running window manager lists the hint in _NET_SUPPORTED. False
// without a manager, also when a dead one left its list behind.
bool ManagerSupports(const char* hint);

// Keeps a shown window above normal windows and, if asked, off the taskbar.
void AskAboveOthers(Fl_Window& window, bool skipTaskbar);
// Puts a shown window on every workspace, so switching workspace keeps it.
void AskOnEveryWorkspace(Fl_Window& window);
// Raises a shown window and gives it the keyboard focus.
void ActivateWindow(Fl_Window& window);

// The window as the X server has it now, not as the toolkit last heard:
// whether it is on the screen, the top-left corner of its own area in screen
// coordinates (inside any frame), and its size. None for a window not shown.
bool IsOnScreen(Fl_Window& window);
std::optional<PixelPoint> ClientOrigin(Fl_Window& window);
std::optional<Rect> ClientGeometry(Fl_Window& window);
// Asks for the window's own area at that place and size; with the static
// gravity the toolkit sets, a window manager places the area, not its frame.
void MoveResizeClient(Fl_Window& window, int x, int y, int width, int height);

// Asks for the window manager's own move (_NET_WM_MOVERESIZE, where the
// manager lists it), which follows the pointer from that place until the
// left button goes up. Gives up the toolkit's pointer grab first, as the
// manager needs. False for a window not shown.
bool StartManagerMove(Fl_Window& window, PixelPoint pointer);
// Ends a manager's move that began after the button was already up.
void CancelManagerMove(Fl_Window& window);
// Whether the left button is down now, as the server has it.
bool LeftButtonHeld();
// Hands the toolkit the left-button release that the manager's move took,
// so its own idea of the buttons is right again.
void SendLeftRelease(Fl_Window& window);

}  // namespace sorami
