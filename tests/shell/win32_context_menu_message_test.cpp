// WM_CONTEXTMENU's point as the system sends it: the keyboard's form is
// (-1, -1), each coordinate a signed 16-bit word; -1 on one of them alone is a
// point on a screen left of or above the primary one, where a right click opens
// no menu at the widget.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/win32/context_menu.h"

namespace sorami::win32 {
namespace {

TEST(ContextMenuMessage, OnlyBothCoordinatesAtMinusOneAreTheKeyboard) {
  struct Case {
    const char* what;
    LPARAM point;
    bool keyboard;
  };
  const Case cases[] = {
      {"the menu key, Shift+F10", MAKELPARAM(-1, -1), true},
      {"zero-extended, as a 64-bit build gets it", static_cast<LPARAM>(0xFFFFFFFFu), true},
      {"left of the primary screen", MAKELPARAM(-1, 300), false},
      {"above the primary screen", MAKELPARAM(300, -1), false},
      {"far left and above", MAKELPARAM(-1, -2), false},
      {"the origin", MAKELPARAM(0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromTheKeyboard(c.point), c.keyboard) << c.what;
  }
}

}  // namespace
}  // namespace sorami::win32
