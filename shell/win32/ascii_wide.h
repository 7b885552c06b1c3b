// The core's ASCII names (a launch option, a variable's name) as the system's
// UTF-16 calls take them, made by the compiler: no conversion at run time.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorami::win32 {

template <std::size_t Length>
struct AsciiWide {
  consteval explicit AsciiWide(std::string_view ascii) {
    for (std::size_t i = 0; i < Length; ++i) text[i] = static_cast<wchar_t>(ascii[i]);
  }
  std::wstring_view view() const { return {text, Length}; }
  wchar_t text[Length + 1] = {};
};

}  // namespace sorami::win32
