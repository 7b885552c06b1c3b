// Where the widget's elements sit on its 32x32 face, for drawing and hit tests.
#pragma once

#include <vector>

#include "core/widget.h"

namespace sorami {

enum class Element { Background, Knob, MuteBox, Glyph };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  bool operator==(const Rect&) const = default;
};

inline constexpr Rect kMuteBoxRect{20, 11, 10, 10};
inline constexpr Rect kGlyphRect{21, 21, 9, 8};

Rect KnobRect(const DisplayModel& display);
// Visible elements only; a hidden glyph's place is background.
Element HitTest(const DisplayModel& display, int x, int y);
// The index of the mute box shown; exactly one is.
int VisibleMuteBox(const DisplayModel& display);
// The areas to repaint when the face goes from one model to the other.
std::vector<Rect> ChangedAreas(const DisplayModel& before, const DisplayModel& after);

}  // namespace sorami
