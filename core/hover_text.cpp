#include "core/hover_text.h"

#include <cstdio>

#include "core/output_caption.h"

namespace sorami {

int VolumePercent(std::int32_t raw, std::int32_t min, std::int32_t max) {
  if (max <= min || raw <= min) return 0;
  const double share = (static_cast<double>(raw) - min) / (static_cast<double>(max) - min);
  return static_cast<int>(share * 100 + 0.5);
}

std::string HoverText(std::string_view outputName, int percent, bool muted) {
  // A name of nothing but controls that go says nothing either.
  std::string text = OutputCaption(outputName, kHoverNameColumns);
  if (text.empty()) text = "音量";
  char tail[40];
  std::snprintf(tail, sizeof tail, " — %d %%%s", percent, muted ? " (ミュート中)" : "");
  return text += tail;
}

}  // namespace sorami
