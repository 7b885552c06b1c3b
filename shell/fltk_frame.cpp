/*
 * Composes the widget's 32x32 RGB picture from a display model, and tells which areas differ
 * between two models and which element lies under a point. All three tasks share KnobRect,
 * ShownMuteBox and ShownGlyph, so what is drawn, redrawn and hit stays in agreement. ComposeFrame
 * paints from the bottom up, and HitTest asks in the opposite order. No state is kept between
 * calls.
 */
#include "shell/fltk_frame.h"

#include <cmath>

#include "shell/art/art.h"

namespace sorami {

namespace {

const art::Picture& KnobPicture(KnobSize size) {
  return size == KnobSize::Small ? art::KnobSmall() : art::KnobLarge();
}

// Positions are whole pixels in practice; a fraction rounds down like the
// window system's own placement of a child.
int Pixel(float value) {
  // A plain cast would round towards zero: -0.5 must become -1, not 0.
  return static_cast<int>(std::floor(value));
}

void Paint(FrameRgb& frame, const art::Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    const int fy = top + y;
    if (fy < 0 || fy >= kFrameSize) continue;
    for (int x = 0; x < picture.width; ++x) {
      const int fx = left + x;
      if (fx < 0 || fx >= kFrameSize) continue;
      const std::uint32_t argb = picture.At(x, y);
      if ((argb >> 24) == 0) continue;  // transparent: what is below shows
      // Three bytes a pixel: the glyph's corner at 21, 21 starts at byte (21 * 32 + 21) * 3 =
      // 2079.
      unsigned char* out = &frame[static_cast<std::size_t>((fy * kFrameSize + fx) * 3)];
      out[0] = static_cast<unsigned char>(argb >> 16);
      out[1] = static_cast<unsigned char>(argb >> 8);
      out[2] = static_cast<unsigned char>(argb);
    }
  }
}

}  // namespace

PixelRect KnobRect(const DisplayModel& display) {
  const art::Picture& knob = KnobPicture(display.knobImage);
  return {Pixel(display.knobLeft), Pixel(display.knobTop), knob.width, knob.height};
}

// Should both flags be set, the lower index wins, so at most one box is painted.
std::optional<int> ShownMuteBox(const DisplayModel& display) {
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

FrameRgb ComposeFrame(const DisplayModel& display) {
  FrameRgb frame{};
  for (std::size_t i = 0; i < frame.size(); i += 3) {
    frame[i] = static_cast<unsigned char>(kFillColour >> 16);
    frame[i + 1] = static_cast<unsigned char>(kFillColour >> 8);
    frame[i + 2] = static_cast<unsigned char>(kFillColour);
  }
  Paint(frame, art::Background(), 0, 0);
  if (const std::optional<int> box = ShownMuteBox(display)) {
    Paint(frame, art::MuteBox(*box == 1), kMuteBoxLeft, kMuteBoxTop);
  }
  if (const std::optional<int> glyph = ShownGlyph(display)) {
    Paint(frame, art::LevelGlyph(*glyph), kGlyphLeft, kGlyphTop);
  }
  const PixelRect knob = KnobRect(display);
  Paint(frame, KnobPicture(display.knobImage), knob.left, knob.top);
  return frame;
}

PixelRect MuteBoxRect() {
  // The unticked picture gives the size for both states, which relies on the two pictures being
  // equally large. GlyphRect relies on the same for the level glyphs, measuring the first.
  const art::Picture& box = art::MuteBox(false);
  return {kMuteBoxLeft, kMuteBoxTop, box.width, box.height};
}

PixelRect GlyphRect() {
  const art::Picture& glyph = art::LevelGlyph(0);
  return {kGlyphLeft, kGlyphTop, glyph.width, glyph.height};
}

std::vector<PixelRect> ChangedRects(const DisplayModel& before, const DisplayModel& after) {
  std::vector<PixelRect> changed;
  // Compared in whole pixels: a knob going from 4.2 to 4.8 stays at pixel 4 and adds nothing. A
  // real move needs both places, the old one to uncover what lay below and the new one to show the
  // knob.
  if (before.knobImage != after.knobImage || KnobRect(before).left != KnobRect(after).left ||
      KnobRect(before).top != KnobRect(after).top) {
    changed.push_back(KnobRect(before));
    changed.push_back(KnobRect(after));
  }
  if (before.muteBoxVisible != after.muteBoxVisible) changed.push_back(MuteBoxRect());
  if (before.glyphVisible != after.glyphVisible) changed.push_back(GlyphRect());
  return changed;
}

Element HitTest(const DisplayModel& display, int x, int y) {
  if (KnobRect(display).Contains(x, y)) return Element::Knob;
  // The optional is tested for holding an index, not for the index itself, so box 0 counts as
  // shown. The test uses whole rectangles, so a transparent pixel inside one still hits its
  // element.
  if (ShownMuteBox(display) && MuteBoxRect().Contains(x, y)) return Element::MuteBox;
  if (ShownGlyph(display) && GlyphRect().Contains(x, y)) return Element::Glyph;
  return Element::Background;
}

}  // namespace sorami
