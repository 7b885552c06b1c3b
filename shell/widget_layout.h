// Where the widget's elements sit on its 32x32 face, taken from the display
// model alone, so each window layer draws and routes input from one description.
#pragma once

#include <optional>
#include <vector>

#include "core/widget.h"

namespace sorami {

enum class Element { Background, Knob, MuteBox, Glyph };

// The picture under everything: the output's, or the microphone's own, which
// turns as a whole while muted.
enum class Panel { Output, Microphone, MicrophoneMuted };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  bool Overlaps(const Rect& other) const {
    return left < other.left + other.width && other.left < left + width &&
           top < other.top + other.height && other.top < top + height;
  }
  bool operator==(const Rect&) const = default;
};

// The knob pictures' sizes; the art has the same.
inline constexpr int kSmallKnobWidth = 8, kSmallKnobHeight = 3;
inline constexpr int kLargeKnobWidth = 17, kLargeKnobHeight = 7;

inline constexpr Rect kMuteBoxRect{20, 11, 10, 10};
inline constexpr Rect kGlyphRect{21, 21, 9, 8};
inline constexpr Rect kWholeFaceRect{0, 0, 32, 32};

Rect KnobRect(const DisplayModel& display);
// The visible box's index (0 empty, 1 ticked); none when neither shows.
std::optional<int> ShownMuteBox(const DisplayModel& display);
// The level whose glyph shows; none off the scale.
std::optional<int> ShownGlyph(const DisplayModel& display);
Panel ShownPanel(const DisplayModel& display);

// The nearest top-left corner that puts a square window of `side` pixels
// inside `area`; an area smaller than the window keeps the corner in view.
PixelPoint NearestPlaceInside(PixelPoint topLeft, int side, const Rect& area);

// The element under a point of the face, topmost first. Anything that is not
// on the knob, the shown box or the shown glyph is the background.
Element HitTest(const DisplayModel& display, int x, int y);

// Where the face of `after` differs from that of `before`: the old and the new
// place of a moved or changed knob, the box, the glyph; the whole face when the
// panel or the "on air" frame changed. Empty when the two look the same (the
// hidden level text draws nothing).
std::vector<Rect> ChangedAreas(const DisplayModel& before, const DisplayModel& after);

}  // namespace sorami
