// What a borderless desktop widget asks of the X window manager. Every call
// is a request: without a window manager nothing changes, and that is fine.
#pragma once

#include <FL/Fl_Window.H>

namespace sorami {

// Keeps a shown window above normal windows and, if asked, off the taskbar.
void AskAboveOthers(Fl_Window& window, bool skipTaskbar);
// Raises a shown window and gives it the keyboard focus.
void ActivateWindow(Fl_Window& window);

}  // namespace sorami
