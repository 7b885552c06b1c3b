/*
 * Hands reads and writes to the ANSI profile functions of Windows, which find and edit the entry
 * themselves. Names and values are copied into strings first, because a string_view need not end
 * in the NUL those functions rely on.
 */
#include "settings/win32_profile_store.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace sorami {

std::size_t Win32ProfileStore::GetString(std::string_view section, std::string_view key,
                                         std::span<char> buffer) {
  if (buffer.empty()) return 0;
  // The system wants C strings.
  const std::string sectionText(section);
  const std::string keyText(key);
  // The size is capped at the largest DWORD, since a plain cast of a larger one would wrap to a
  // small number.
  const auto size =
      static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
  return GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), nullptr, buffer.data(),
                                  size, path_.c_str());
}

bool Win32ProfileStore::WriteString(std::string_view section, std::string_view key,
                                    std::string_view value) {
  const std::string sectionText(section);
  const std::string keyText(key);
  const std::string valueText(value);
  return WritePrivateProfileStringA(sectionText.c_str(), keyText.c_str(), valueText.c_str(),
                                    path_.c_str()) != 0;
}

}  // namespace sorami
