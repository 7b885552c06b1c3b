// The widget's 32x32 picture, painted from the display model at the places
// the layout gives, so the window draws what it routes input by.
#pragma once

#include <array>
#include <cstdint>

#include "core/widget.h"
#include "shell/widget_layout.h"

namespace sorami {

inline constexpr int kFrameSize = 32;
// Shows through wherever the panel picture is transparent.
inline constexpr std::uint32_t kFillColour = 0xFF404040;

// 24-bit RGB, row-major, top row first: what fl_draw_image takes.
using FrameRgb = std::array<unsigned char, kFrameSize * kFrameSize * 3>;

FrameRgb ComposeFrame(const DisplayModel& display);

}  // namespace sorami
