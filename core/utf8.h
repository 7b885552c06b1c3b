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

}  // namespace sorami
