// The widget's face as finished pixels: composed from the display model in one
// place and one order, so each window layer only puts it on its window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/widget.h"

namespace sorami {

inline constexpr int kFaceSize = 32;
// Shows through wherever the panel picture is transparent.
inline constexpr std::uint32_t kFillColour = 0xFF404040;

// The byte order a window layer's drawing call takes.
enum class PixelLayout {
  Rgb,   // 3 bytes: red, green, blue (an FLTK image)
  Bgrx,  // 4 bytes: blue, green, red, 0 (a 32-bit device-independent bitmap)
};

struct Face {
  int side = 0;  // device pixels each way: kFaceSize x scale
  PixelLayout layout = PixelLayout::Rgb;
  std::vector<unsigned char> pixels;  // row-major, top row first

  int depth() const { return layout == PixelLayout::Rgb ? 3 : 4; }
  // 0xFFRRGGBB of a device pixel; 0 outside the face.
  std::uint32_t At(int x, int y) const;
};

// Painted bottom to top: fill, panel (the output's or the microphone's, muted
// or not), the "on air" frame, mute box, level glyph, knob (the layout's hit
// test finds them topmost first). Each face pixel becomes a scale x scale
// block, so the art keeps its exact shape at every size.
Face ComposeFace(const DisplayModel& display, int scale, PixelLayout layout);

// The face for the model a window shows; composed again only when the model
// or the scale differs from the last one, so a repaint of the same face
// composes nothing.
class FaceCache {
 public:
  explicit FaceCache(PixelLayout layout) : layout_(layout) {}
  const Face& For(const DisplayModel& display, int scale);

 private:
  PixelLayout layout_;
  std::optional<DisplayModel> composedFor_;
  int scale_ = 0;
  Face face_;
};

}  // namespace sorami
