/*
 * Paints a display model's layers into a fixed 32x32 ARGB buffer, converts that to the window
 * layer's byte order, and only then enlarges it. Later layers cover earlier ones, so the order of
 * the Paint calls decides what is seen. The cache keeps the last finished face with the model and
 * scale it was made for, and hands it out again while both stay equal.
 */
#include "shell/face.h"

#include <array>
#include <cstddef>

#include "shell/art/art.h"
#include "shell/pixel_repeat.h"
#include "shell/widget_layout.h"

namespace sorami {

namespace {

using FacePixels = std::array<std::uint32_t, kFaceSize * kFaceSize>;  // 0xAARRGGBB

// Opaque pixels of the picture over what is there; outside the face it is cut off.
void Paint(FacePixels& face, const art::Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    const int fy = top + y;
    if (fy < 0 || fy >= kFaceSize) continue;
    for (int x = 0; x < picture.width; ++x) {
      const int fx = left + x;
      if (fx < 0 || fx >= kFaceSize) continue;
      const std::uint32_t argb = picture.At(x, y);
      // Nothing is blended: any alpha above 0 replaces the pixel below outright.
      if ((argb >> 24) != 0) face[static_cast<std::size_t>(fy * kFaceSize + fx)] = argb;
    }
  }
}

const art::Picture& PanelPicture(Panel panel) {
  switch (panel) {
    case Panel::Microphone:
      return art::MicrophonePanel(false);
    case Panel::MicrophoneMuted:
      return art::MicrophonePanel(true);
    case Panel::Output:
      break;
  }
  return art::Background();
}

}  // namespace

std::uint32_t Face::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= side || y >= side) return 0;
  const std::size_t d = static_cast<std::size_t>(depth());
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) *
      d;
  // side and pixels are public and can disagree, so the index is checked against the bytes really
  // held.
  if (i + d > pixels.size()) return 0;
  const std::uint32_t first = pixels[i], middle = pixels[i + 1], last = pixels[i + 2];
  // Green is the middle byte in both layouts; only red and blue trade places, and Bgrx's fourth
  // byte is not used.
  const std::uint32_t red = layout == PixelLayout::Rgb ? first : last;
  const std::uint32_t blue = layout == PixelLayout::Rgb ? last : first;
  return 0xFF000000u | red << 16 | middle << 8 | blue;
}

Face ComposeFace(const DisplayModel& display, int scale, PixelLayout layout) {
  if (scale < 1) scale = 1;
  FacePixels argb;
  // Every pixel starts out filled, so no part of the buffer is left unset where the pictures are
  // transparent.
  argb.fill(kFillColour);
  Paint(argb, PanelPicture(ShownPanel(display)), 0, 0);
  // Over the panel's outer rings, under the controls: the knob at the bottom
  // of its track keeps its whole shape, and the frame stays out of every
  // control's place, so the hit test is the same on air or not.
  if (display.onAir) Paint(argb, art::OnAirFrame(), 0, 0);
  if (const std::optional<int> box = ShownMuteBox(display)) {
    Paint(argb, art::MuteBox(*box == 1), kMuteBoxRect.left, kMuteBoxRect.top);
  }
  if (const std::optional<int> glyph = ShownGlyph(display)) {
    Paint(argb, art::LevelGlyph(*glyph), kGlyphRect.left, kGlyphRect.top);
  }
  const Rect knob = KnobRect(display);
  Paint(argb, display.knobImage == KnobSize::Small ? art::KnobSmall() : art::KnobLarge(), knob.left,
        knob.top);

  Face face;
  face.side = kFaceSize * scale;
  face.layout = layout;
  const bool rgb = layout == PixelLayout::Rgb;
  // Room for the face at scale 1: 3072 bytes for Rgb, 4096 for Bgrx.
  face.pixels.reserve(argb.size() * static_cast<std::size_t>(face.depth()));
  for (const std::uint32_t p : argb) {
    const auto red = static_cast<unsigned char>(p >> 16),
               green = static_cast<unsigned char>(p >> 8), blue = static_cast<unsigned char>(p);
    face.pixels.push_back(rgb ? red : blue);
    face.pixels.push_back(green);
    face.pixels.push_back(rgb ? blue : red);
    if (!rgb) face.pixels.push_back(0);
  }
  // Works on whole pixels of depth() bytes, so it must follow the conversion. side already counts
  // the scale: at 2 it is 64, and the pixels grow fourfold to match.
  if (scale > 1) face.pixels = RepeatPixels(face.pixels, kFaceSize, kFaceSize, face.depth(), scale);
  return face;
}

// The reference is to the cache's own face, which the next call with another model or scale
// overwrites. The layout is fixed at construction, so it needs no comparison; an empty
// composedFor_ makes the first call compose.
const Face& FaceCache::For(const DisplayModel& display, int scale) {
  if (!composedFor_ || *composedFor_ != display || scale_ != scale) {
    face_ = ComposeFace(display, scale, layout_);
    composedFor_ = display;
    scale_ = scale;
  }
  return face_;
}

}  // namespace sorami
