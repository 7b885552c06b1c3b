// Well-formed UTF-8, character by character: texts from other programs (a
// sink's description, a file's path) are checked before they are shown or written.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorami {

// The length of the well-formed character at the start of text; 0 when it is
// none (a stray byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t Utf8CharacterLength(std::string_view text);

bool IsUtf8(std::string_view text);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character of text at `at`, which moves past it; a byte that starts no
// well-formed character gives U+FFFD and moves one byte.
char32_t DecodeCharacter(std::string_view text, std::size_t& at);

}  // namespace sorami
