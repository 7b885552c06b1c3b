// Texts between the program's byte strings and the system's UTF-16 calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace sorami::win32 {

// `bytes` read in `codePage`: CP_UTF8 for the program's own texts, CP_ACP for
// the bytes an ANSI ("A") function would have taken.
inline std::wstring Wide(std::string_view bytes, UINT codePage = CP_UTF8) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), n);
  return wide;
}

// The reverse of Wide: `wide` written in `codePage`.
inline std::string Narrow(std::wstring_view wide, UINT codePage = CP_UTF8) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

}  // namespace sorami::win32
