// The context menu, built from the core's menu table each time it pops up so
// that its check marks and captions always follow the option store.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <optional>

#include "core/option_menu.h"

namespace sorami::win32 {

// A WM_CONTEXTMENU from the menu key or Shift+F10, which the system sends at
// (-1, -1). Each coordinate on its own: -1 alone is a point of a screen to
// the left of or above the primary one.
inline bool FromTheKeyboard(LPARAM point) {
  return GET_X_LPARAM(point) == -1 && GET_Y_LPARAM(point) == -1;
}

// Synchronous: returns what was picked, or nothing when the menu was dismissed.
std::optional<MenuCommand> TrackContextMenu(HWND owner, const OptionMenu& menu, POINT screenPoint);

}  // namespace sorami::win32
