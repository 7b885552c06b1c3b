// This executable's full path, for the settings beside it and the Run key.
#pragma once

#include <windows.h>

#include <string>

namespace sorami::win32 {

// Grows the buffer until the whole path fits (long paths exceed MAX_PATH);
// empty when the system names no path.
inline std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace sorami::win32
