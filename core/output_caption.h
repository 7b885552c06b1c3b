// An output's name as a menu row shows it: the system's name may hold any
// bytes (a driver's, a user's own), so it is made safe and kept short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorami {

// Wide enough for the usual "Speakers (the card's name)", short enough for a menu.
inline constexpr std::size_t kOutputCaptionColumns = 40;

// NAME as UTF-8 that is safe to draw: a byte that is no part of a character
// becomes U+FFFD, a control character a space, and bidirectional overrides
// go. Longer than COLUMNS (an East Asian wide character or emoji counts two)
// it is cut between characters, never before a mark that belongs to the one
// before it, and ends in "…" within COLUMNS.
std::string OutputCaption(std::string_view name, std::size_t columns = kOutputCaptionColumns);

// Both platforms' menus take '&' as the mark of a shortcut key; doubled, it
// shows as itself.
std::string DoubledAmpersands(std::string_view caption);

}  // namespace sorami
