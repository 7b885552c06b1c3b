// The whole-number scale the widget is drawn at on a display: every picture is
// repeated pixel for pixel, and every input position is divided back, so the
// face keeps its exact shape and behaviour at every size.
#pragma once

namespace sorami {

inline constexpr int kBaseDpi = 96;

// 1 below 144 dots per inch, 2 from 144 to 239, 3 from 240.
constexpr int DrawScaleForDpi(int dpi) {
  if (dpi >= 240) return 3;
  if (dpi >= 144) return 2;
  return 1;
}

// A device position on the scaled face back to the face's own pixel; rounds
// toward minus infinity so positions left of or above the face stay negative.
constexpr int FacePixel(int devicePixel, int scale) {
  return devicePixel >= 0 ? devicePixel / scale : -((-devicePixel + scale - 1) / scale);
}

}  // namespace sorami
