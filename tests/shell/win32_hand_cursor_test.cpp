// The knob's hand through a change of scale, under the system's own cursor
// calls: the pointer never keeps a cursor that has been destroyed.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "shell/win32/handles.h"
#include "shell/win32/scaled_cursor.h"

namespace sorami::win32 {
namespace {

// A 32x32 cursor: black square on a clear mask; the picture does not matter here.
Cursor MakeSource() {
  std::array<BYTE, 32 * 4> andMask{};
  std::array<BYTE, 32 * 4> xorMask{};
  andMask.fill(0xF0);
  return Cursor(
      CreateCursor(GetModuleHandleW(nullptr), 4, 4, 32, 32, andMask.data(), xorMask.data()));
}

int Width(HCURSOR cursor) {
  ICONINFO parts{};
  if (!GetIconInfo(cursor, &parts)) return 0;
  const Bitmap mask(parts.hbmMask);
  const Bitmap colour(parts.hbmColor);
  BITMAP info{};
  GetObjectW(mask.get(), sizeof info, &info);
  return info.bmWidth;
}

TEST(HandCursor, AShownHandIsReplacedBeforeItIsReleased) {
  const Cursor source = MakeSource();
  ASSERT_TRUE(source);
  HandCursor hand(source.get());
  EXPECT_EQ(hand.get(), source.get());
  hand.UseScale(2);
  EXPECT_EQ(Width(hand.get()), 64);
  SetCursor(hand.get());

  const HCURSOR atTwo = hand.get();
  hand.UseScale(3);  // a DPI change while the pointer rests on the knob
  EXPECT_NE(hand.get(), atTwo);
  EXPECT_EQ(GetCursor(), hand.get());
  EXPECT_EQ(Width(GetCursor()), 96);
  EXPECT_EQ(Width(atTwo), 0) << "the hand at scale 2 is still alive";

  hand.UseScale(1);
  EXPECT_EQ(GetCursor(), source.get());
  EXPECT_EQ(Width(source.get()), 32);
}

TEST(HandCursor, AHandNotShownLeavesThePointersCursorAlone) {
  const Cursor source = MakeSource();
  HandCursor hand(source.get());
  hand.UseScale(2);
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  SetCursor(arrow);
  hand.UseScale(3);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(Width(hand.get()), 96);
}

}  // namespace
}  // namespace sorami::win32
