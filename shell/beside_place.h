// Where the widget that opened the microphone's widget stands, as the opener
// passes it to the new process in SORAMI_BESIDE: "x,y", its top left in
// pixels, so that a first start stands beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace sorami {

inline constexpr std::string_view kBesideVariable = "SORAMI_BESIDE";

std::string BesidePlaceText(PixelPoint topLeft);

// Two whole numbers, each with an optional minus sign, a comma between them
// and nothing else; none for any other text (a variable set by hand or left
// over is ignored rather than guessed at).
std::optional<PixelPoint> ParseBesidePlace(std::string_view text);

}  // namespace sorami
