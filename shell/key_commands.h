// The keys the widget answers while it has the keyboard focus. A window layer
// turns its native key into a KeyInput; everything else stays the system's
// (Alt+F4, Escape in a menu, the window manager's own keys).
#pragma once

#include <optional>

namespace sorami {

enum class Key { Up, Down, Left, Right, M, Menu, F10, Other };

struct KeyInput {
  Key key = Key::Other;
  bool shift = false;
  bool control = false;
  bool alt = false;  // also the system's other command modifiers
};

enum class KeyCommand { LevelUp, LevelDown, ToggleMute, OpenMenu };

// Up and Right one level up, Down and Left one level down, M the mute; the
// menu key and Shift+F10 the context menu. With Ctrl or Alt held, nothing.
std::optional<KeyCommand> CommandForKey(const KeyInput& press);

}  // namespace sorami
