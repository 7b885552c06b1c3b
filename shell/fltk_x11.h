// What a borderless desktop widget asks of the X window manager. Every call
// is a request: without a window manager nothing changes, and that is fine.
#pragma once

#include <FL/Fl_Window.H>

#include <optional>

#include "core/ports.h"
#include "shell/widget_layout.h"

namespace sorami {

// Keeps a shown window above normal windows and, if asked, off the taskbar.
void AskAboveOthers(Fl_Window& window, bool skipTaskbar);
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

}  // namespace sorami
