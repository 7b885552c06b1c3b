// Writing a generated file whole or not at all: the bytes go to a file beside
// it, which is renamed over it, so a stopped build never leaves half a file.
// Used by the tools that draw the art, never by the widget itself.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace sorami::art {

inline bool ReplaceFile(const std::filesystem::path& path, std::string_view header,
                        const void* data, std::size_t size) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(tmp, path, error);
  return !error;
}

}  // namespace sorami::art
