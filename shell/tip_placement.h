// Where the hover tip goes: beside the widget, never over it, and on the screen.
#pragma once

#include "shell/widget_layout.h"

namespace sorami {

// The tip's top-left corner, in screen pixels: right of the widget, level with
// its top, where the screen has room; else left of it; else below or above it.
// gap: the pixels left free between the two.
PixelPoint TipPlace(const Rect& widget, int tipWidth, int tipHeight, const Rect& screen, int gap);

}  // namespace sorami
