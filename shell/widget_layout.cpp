#include "shell/widget_layout.h"

#include <algorithm>
#include <cmath>

namespace sorami {

namespace {

bool AnyGlyph(const DisplayModel& display) {
  return std::any_of(display.glyphVisible.begin(), display.glyphVisible.end(),
                     [](bool visible) { return visible; });
}

}  // namespace

Rect KnobRect(const DisplayModel& display) {
  const bool small = display.knobImage == KnobSize::Small;
  return {static_cast<int>(std::floor(display.knobLeft)),
          static_cast<int>(std::floor(display.knobTop)), small ? 8 : 17, small ? 3 : 7};
}

Element HitTest(const DisplayModel& display, int x, int y) {
  if (KnobRect(display).Contains(x, y)) return Element::Knob;
  if (kMuteBoxRect.Contains(x, y)) return Element::MuteBox;
  if (AnyGlyph(display) && kGlyphRect.Contains(x, y)) return Element::Glyph;
  return Element::Background;
}

int VisibleMuteBox(const DisplayModel& display) {
  return display.muteBoxVisible[1] ? 1 : 0;
}

std::vector<Rect> ChangedAreas(const DisplayModel& before, const DisplayModel& after) {
  std::vector<Rect> areas;
  const Rect knobBefore = KnobRect(before);
  const Rect knobAfter = KnobRect(after);
  if (knobBefore != knobAfter) {
    areas.push_back(knobBefore);
    areas.push_back(knobAfter);
  }
  if (before.muteBoxVisible != after.muteBoxVisible) areas.push_back(kMuteBoxRect);
  if (before.glyphVisible != after.glyphVisible) areas.push_back(kGlyphRect);
  return areas;
}

}  // namespace sorami
