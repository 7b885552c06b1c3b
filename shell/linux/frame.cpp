/*
 * Composes the widget's picture in layers, each painted over the one before: a solid fill, the
 * background, the mute box and level glyph when the model shows them, and the knob last, so that
 * it lies on top.
 */
#include "shell/linux/frame.h"

#include <cstddef>
#include <optional>

#include "shell/art/art.h"

namespace sorami {

namespace {

// Copies the picture with its corner at left, top, and clips whatever falls outside the frame.
// Nothing is blended: a pixel with any alpha above zero replaces the one below completely.
void Paint(FrameRgb& frame, const art::Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    const int fy = top + y;
    if (fy < 0 || fy >= kFrameSize) continue;
    for (int x = 0; x < picture.width; ++x) {
      const int fx = left + x;
      if (fx < 0 || fx >= kFrameSize) continue;
      const std::uint32_t argb = picture.At(x, y);
      if ((argb >> 24) == 0) continue;  // transparent: what is below shows
      // Three bytes a pixel: x 2, y 1 starts at (1 * 32 + 2) * 3 = 102.
      unsigned char* out = &frame[static_cast<std::size_t>((fy * kFrameSize + fx) * 3)];
      out[0] = static_cast<unsigned char>(argb >> 16);
      out[1] = static_cast<unsigned char>(argb >> 8);
      out[2] = static_cast<unsigned char>(argb);
    }
  }
}

}  // namespace

FrameRgb ComposeFrame(const DisplayModel& display) {
  FrameRgb frame{};
  for (std::size_t i = 0; i < frame.size(); i += 3) {
    frame[i] = static_cast<unsigned char>(kFillColour >> 16);
    frame[i + 1] = static_cast<unsigned char>(kFillColour >> 8);
    frame[i + 2] = static_cast<unsigned char>(kFillColour);
  }
  Paint(frame, art::Background(), 0, 0);
  if (const std::optional<int> box = ShownMuteBox(display)) {
    Paint(frame, art::MuteBox(*box == 1), kMuteBoxRect.left, kMuteBoxRect.top);
  }
  if (const std::optional<int> glyph = ShownGlyph(display)) {
    Paint(frame, art::LevelGlyph(*glyph), kGlyphRect.left, kGlyphRect.top);
  }
  const Rect knob = KnobRect(display);
  Paint(frame, display.knobImage == KnobSize::Small ? art::KnobSmall() : art::KnobLarge(),
        knob.left, knob.top);
  return frame;
}

}  // namespace sorami
