// The widget window takes keys, never text: it has no input context, so an
// input method that is on cannot take its keys (they would arrive as
// VK_PROCESSKEY).
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

#include "shell/win32/widget_window.h"

namespace sorami::win32 {
namespace {

TEST(WidgetWindowInput, HasNoInputContextWhereAnOtherWindowHasOne) {
  WidgetWindow widget;
  ASSERT_TRUE(widget.Create(GetModuleHandleW(nullptr)));
  // A plain window of the same thread, for comparison: the system gives it one.
  HWND plain = CreateWindowExW(0, L"STATIC", L"plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(plain, nullptr);
  HIMC other = ImmGetContext(plain);
  EXPECT_NE(other, nullptr) << "no input context anywhere: this test shows nothing here";
  if (other) ImmReleaseContext(plain, other);
  DestroyWindow(plain);

  HIMC own = ImmGetContext(widget.handle());
  EXPECT_EQ(own, nullptr);
  if (own) ImmReleaseContext(widget.handle(), own);
}

}  // namespace
}  // namespace sorami::win32
