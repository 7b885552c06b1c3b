// The fatal message box of the Linux widget: caption "エラー", a warning mark,
// the message and an OK button, all at the widget's scale.
#pragma once

#include <string_view>

namespace sorami {

// Shows the box at the centre of the screen and returns once it is closed
// (OK, Enter, Escape or the window manager's close).
void ShowFatalBox(std::string_view message, int scale);

}  // namespace sorami
