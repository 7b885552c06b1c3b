/*
 * Derives rectangles and element choices from a display model, keeping no state between calls. Hit
 * testing and change detection share KnobRect, so both see the knob at the same whole-pixel place.
 * Placing the window inside an area is separate and needs no model.
 */
#include "shell/widget_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sorami {

namespace {

// Positions are whole pixels in practice; a fraction rounds down like the
// window system's own placement of a child.
int Pixel(float value) {
  // A plain cast would round toward zero: -0.5 must become -1, not 0.
  return static_cast<int>(std::floor(value));
}

}  // namespace

PixelPoint NearestPlaceInside(PixelPoint topLeft, int side, const Rect& area) {
  // std::clamp needs its upper bound not below the lower. With left 0, width 20 and side 32, the
  // bound would be -12; max lifts it to 0.
  return {std::clamp(topLeft.x, area.left, std::max(area.left, area.left + area.width - side)),
          std::clamp(topLeft.y, area.top, std::max(area.top, area.top + area.height - side))};
}

Rect KnobRect(const DisplayModel& display) {
  const bool small = display.knobImage == KnobSize::Small;
  return {Pixel(display.knobLeft), Pixel(display.knobTop),
          small ? kSmallKnobWidth : kLargeKnobWidth, small ? kSmallKnobHeight : kLargeKnobHeight};
}

std::optional<int> ShownMuteBox(const DisplayModel& display) {
  // The lowest index wins if both flags are set.
  for (int i = 0; i < 2; ++i) {
    if (display.muteBoxVisible[static_cast<std::size_t>(i)]) return i;
  }
  return std::nullopt;
}

std::optional<int> ShownGlyph(const DisplayModel& display) {
  for (int i = 0; i < kLevelCount; ++i) {
    if (display.glyphVisible[static_cast<std::size_t>(i)]) return i;
  }
  return std::nullopt;
}

Panel ShownPanel(const DisplayModel& display) {
  if (!display.microphone) return Panel::Output;
  return display.muteBoxVisible[1] ? Panel::MicrophoneMuted : Panel::Microphone;
}

Element HitTest(const DisplayModel& display, int x, int y) {
  // The knob is tested first, so it takes the point wherever it covers the box or glyph.
  if (KnobRect(display).Contains(x, y)) return Element::Knob;
  if (ShownMuteBox(display) && kMuteBoxRect.Contains(x, y)) return Element::MuteBox;
  if (ShownGlyph(display) && kGlyphRect.Contains(x, y)) return Element::Glyph;
  return Element::Background;
}

std::vector<Rect> ChangedAreas(const DisplayModel& before, const DisplayModel& after) {
  std::vector<Rect> areas;
  // The panel and the frame lie under every element: all of the face changes.
  if (ShownPanel(before) != ShownPanel(after) || before.onAir != after.onAir) {
    return {kWholeFaceRect};
  }
  const Rect knobBefore = KnobRect(before);
  const Rect knobAfter = KnobRect(after);
  // A size change at the same corner counts too, since Rect compares all four fields.
  if (knobBefore != knobAfter) {
    areas.push_back(knobBefore);
    areas.push_back(knobAfter);
  }
  if (before.muteBoxVisible != after.muteBoxVisible) areas.push_back(kMuteBoxRect);
  if (before.glyphVisible != after.glyphVisible) areas.push_back(kGlyphRect);
  return areas;
}

}  // namespace sorami
