// The window move that a press on the widget's background starts: it follows
// the pointer until the left button goes up, then returns.
#pragma once

#include <FL/Fl_Window.H>

namespace sorami {

// Where the window manager offers its own move it runs that one (a tiling
// manager lets only its own move place a floating window); otherwise the
// window follows the pointer by itself, which works without any manager.
// While it runs, the pointer's presses, moves and releases on the window are
// the move's and reach none of the window's own handlers.
void MoveWithPointer(Fl_Window& window);

}  // namespace sorami
