// How the output's widget tells the microphone's widget it starts where to
// stand: its own top left in pixels, as "x,y" in one environment variable of
// the new process, so that nothing else on the command line changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace sorami {

inline constexpr char kBesideVariable[] = "SORAMI_BESIDE";

std::string BesideText(PixelPoint other);

// Two whole numbers of pixels, each with an optional minus (a monitor left of
// or above the main one) and within the 16 bits that screen coordinates have
// on both window systems, one comma between them and nothing else. Anything
// else is no place at all: a stray value never puts the widget off every
// screen, nor overflows the sums that place it.
std::optional<PixelPoint> ReadBeside(std::string_view text);

}  // namespace sorami
