// What a caption-less top-most window needs that the window system does not
// give it by itself: being moved, brought to the front, kept on top and on a screen.
#pragma once

#include <windows.h>

#include <optional>

namespace sorami::win32 {

// Above all windows that are not top-most, shown, not moved or resized.
void MakeTopmost(HWND window);
// After a left press on the window: waits, holding the mouse, until the pointer
// has gone the system's drag distance with the button still down, and gives the
// distance gone by then; nothing when the button comes up first. A click is not
// a move: a window manager's move started by a mere click keeps the pointer.
std::optional<POINT> PointerLeavesDragBox(HWND window);
// A system move that follows the pointer, with window contents shown while
// moving whatever the user's setting; the setting is the same afterwards, and
// the user's stored preference is never written.
void DragWindow(HWND window);
// Switches the setting back if a move in progress switched it on: for an end
// of the process inside the move loop, which DragWindow never returns from.
void RestoreDragSetting();
// Brings the window to the foreground even from a background process; does
// nothing when it already is, and never waits on a program that hangs or is
// busy: it asks the foreground window first, for a moment only.
void SetForceForegroundWindow(HWND window);
// The top-left corner of a size x size window: as given when any of it is on a
// screen, else the nearest place inside the nearest screen's work area.
POINT KeepOnAScreen(POINT topLeft, int size);

}  // namespace sorami::win32
