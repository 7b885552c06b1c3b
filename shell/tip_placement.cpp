#include "shell/tip_placement.h"

#include <algorithm>

namespace sorami {

namespace {

// Within [low, high - size] where that range exists; at low otherwise.
int Within(int value, int low, int high, int size) {
  return std::max(low, std::min(value, high - size));
}

}  // namespace

PixelPoint TipPlace(const Rect& widget, int tipWidth, int tipHeight, const Rect& screen, int gap) {
  const int screenRight = screen.left + screen.width;
  const int screenBottom = screen.top + screen.height;
  const int top = Within(widget.top, screen.top, screenBottom, tipHeight);
  const int right = widget.left + widget.width + gap;
  if (right + tipWidth <= screenRight) return {right, top};
  const int left = widget.left - gap - tipWidth;
  if (left >= screen.left) return {left, top};
  // A screen too narrow for either side: below the widget, or above it.
  const int x = Within(widget.left, screen.left, screenRight, tipWidth);
  const int below = widget.top + widget.height + gap;
  if (below + tipHeight <= screenBottom) return {x, below};
  return {x, widget.top - gap - tipHeight};
}

}  // namespace sorami
