// The widget's 32x32 picture and its hit areas, both taken from the display
// model alone, so the window draws and routes input from one description.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/widget.h"

namespace sorami {

inline constexpr int kFrameSize = 32;
inline constexpr int kMuteBoxLeft = 20, kMuteBoxTop = 11;
inline constexpr int kGlyphLeft = 21, kGlyphTop = 21;
// Shows through wherever the panel picture is transparent.
inline constexpr std::uint32_t kFillColour = 0xFF404040;

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

// 24-bit RGB, row-major, top row first: what fl_draw_image takes.
using FrameRgb = std::array<unsigned char, kFrameSize * kFrameSize * 3>;

FrameRgb ComposeFrame(const DisplayModel& display);

enum class Element { Background, Knob, MuteBox, Glyph };

PixelRect KnobRect(const DisplayModel& display);
// The visible box's index (0 empty, 1 ticked); none when neither shows.
std::optional<int> ShownMuteBox(const DisplayModel& display);
std::optional<int> ShownGlyph(const DisplayModel& display);

PixelRect MuteBoxRect();
PixelRect GlyphRect();

// Where the picture of `after` differs from that of `before`: the old and the
// new place of a moved or changed knob, the box, the glyph. Empty when the
// two look the same (the hidden level text draws nothing).
std::vector<PixelRect> ChangedRects(const DisplayModel& before, const DisplayModel& after);

// The element under a point of the window, topmost first. Anything that is not
// on the knob, the visible box or the visible glyph is the background.
Element HitTest(const DisplayModel& display, int x, int y);

}  // namespace sorami
