// The context menu, built from the core's menu table each time it pops up so
// that its check marks and captions always follow the option store.
#pragma once

#include <windows.h>

#include <optional>

#include "core/option_menu.h"

namespace sorami::win32 {

// Synchronous: returns what was picked, or nothing when the menu was dismissed.
std::optional<MenuCommand> TrackContextMenu(HWND owner, const OptionMenu& menu, POINT screenPoint);

}  // namespace sorami::win32
