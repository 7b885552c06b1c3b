// Display models as the control loop leaves them at a given level.
#pragma once

#include <cstddef>

#include "core/level_scale.h"
#include "core/widget.h"

namespace sorami::testing {

inline DisplayModel ModelAt(int level, KnobSize knob, bool muted) {
  DisplayModel model;
  model.knobImage = knob;
  model.knobLeft = KnobVariantFor(knob == KnobSize::Small).left;
  model.knobTop = KnobTopFromLevel(static_cast<float>(level));
  model.muteBoxVisible = {!muted, muted};
  model.glyphVisible = {};
  if (level >= 0 && level < kLevelCount) model.glyphVisible[static_cast<std::size_t>(level)] = true;
  model.levelText = LevelText(static_cast<float>(level));
  return model;
}

}  // namespace sorami::testing
