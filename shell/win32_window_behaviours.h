// What a caption-less top-most window needs that the window system does not
// give it by itself: being moved, brought to the front, kept on top.
#pragma once

#include <windows.h>

namespace sorami::win32 {

// Above all windows that are not top-most, shown, not moved or resized.
void MakeTopmost(HWND window);
// A system move that follows the pointer, with window contents shown while
// moving whatever the user's setting; the setting is the same afterwards.
void DragWindow(HWND window);
// Brings the window to the foreground even from a background process.
void SetForceForegroundWindow(HWND window);

}  // namespace sorami::win32
