// A picture made larger by whole numbers: each pixel becomes a scale x scale
// block of itself, so the art stays sharp and keeps its exact shape.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sorami {

// Pixels of depth bytes each, row-major, width x height; the result is
// (width * scale) x (height * scale). A scale below 1 counts as 1.
inline std::vector<unsigned char> RepeatPixels(std::span<const unsigned char> pixels, int width,
                                               int height, int depth, int scale) {
  if (scale < 1) scale = 1;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height),
             d = static_cast<std::size_t>(depth), s = static_cast<std::size_t>(scale);
  std::vector<unsigned char> out;
  if (pixels.size() < w * h * d) return out;
  out.reserve(w * h * d * s * s);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t rowStart = out.size();
    for (std::size_t x = 0; x < w; ++x) {
      const auto pixel = pixels.subspan((y * w + x) * d, d);
      for (std::size_t i = 0; i < s; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    }
    const std::size_t rowBytes = out.size() - rowStart;
    for (std::size_t i = 1; i < s; ++i) {
      out.insert(out.end(), out.begin() + static_cast<std::ptrdiff_t>(rowStart),
                 out.begin() + static_cast<std::ptrdiff_t>(rowStart + rowBytes));
    }
  }
  return out;
}

}  // namespace sorami
