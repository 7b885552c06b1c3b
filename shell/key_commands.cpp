/*
 * Maps a key and its modifiers to at most one command, keeping no state; no value means the key is
 * not the widget's.
 */
#include "shell/key_commands.h"

namespace sorami {

std::optional<KeyCommand> CommandForKey(const KeyInput& press) {
  if (press.control || press.alt) return std::nullopt;
  switch (press.key) {
    case Key::Up:
    case Key::Right:
      // Wrapped in std::optional so both branches share a type.
      return press.shift ? std::nullopt : std::optional(KeyCommand::LevelUp);
    case Key::Down:
    case Key::Left:
      return press.shift ? std::nullopt : std::optional(KeyCommand::LevelDown);
    case Key::M:
      return press.shift ? std::nullopt : std::optional(KeyCommand::ToggleMute);
    case Key::Menu:
      return KeyCommand::OpenMenu;
    // Plain F10 gives nothing, while the Menu key ignores Shift.
    case Key::F10:
      return press.shift ? std::optional(KeyCommand::OpenMenu) : std::nullopt;
    case Key::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace sorami
