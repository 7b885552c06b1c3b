#pragma once
// The widget's pictures as plain pixels, for the face both window layers put on
// screen, the Linux shell's cursor, icon and about box, and the tests.
// make_art.cpp writes the definitions from the pixel maps in this directory.

#include <cstdint>

namespace sorami::art {

struct Picture {
  int width;
  int height;
  const std::uint8_t* pixels;  // row-major, top row first; two 4-bit indices a byte, high first
  std::uint16_t palette;       // where its own colours (at most 16) start in the art's colour table

  // 0xAARRGGBB, alpha 0 = transparent; transparent (0) outside the picture,
  // so callers may clip loosely.
  std::uint32_t At(int x, int y) const;
};

const Picture& Background();  // the output widget's panel
// The microphone widget's panel: its own tint and microphone, dark and struck
// through while muted. The same size and places as Background().
const Picture& MicrophonePanel(bool muted);
// The lit frame of "on air", clear inside; drawn over a panel.
const Picture& OnAirFrame();
const Picture& KnobSmall();
const Picture& KnobLarge();
const Picture& MuteBox(bool ticked);
// "00" to "20"; any other level gives an empty 0x0 picture, since no glyph shows then.
const Picture& LevelGlyph(int level);
const Picture& AboutImage();
const Picture& HandCursor();
const Picture& WindowIcon();

inline constexpr int kCursorHotX = 12, kCursorHotY = 1;

}  // namespace sorami::art
