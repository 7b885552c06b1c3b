#include "settings/win32/profile_store.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/win32/text.h"

namespace sorami {
namespace {

// Names and values are the file's own bytes in the ANSI code page, as the
// profile functions' A forms take them: through the W forms the file keeps
// exactly the bytes it would have had.
std::wstring FromAnsi(std::string_view bytes) {
  return win32::Wide(bytes, CP_ACP);
}

std::string ToAnsi(std::wstring_view wide) {
  return win32::Narrow(wide, CP_ACP);
}

}  // namespace

// The file's path may hold any character (a folder the ANSI code page cannot
// spell): it travels as UTF-8 and reaches the system in UTF-16.
Win32ProfileStore::Win32ProfileStore(const std::string& path) : path_(win32::Wide(path)) {}

std::size_t Win32ProfileStore::GetString(std::string_view section, std::string_view key,
                                         std::span<char> buffer) {
  if (buffer.empty()) return 0;
  const auto size =
      static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
  std::wstring value(size, L'\0');
  const DWORD got = GetPrivateProfileStringW(FromAnsi(section).c_str(), FromAnsi(key).c_str(),
                                             nullptr, value.data(), size, path_.c_str());
  const std::string bytes = ToAnsi(std::wstring_view(value.data(), std::min<DWORD>(got, size)));
  const std::size_t count = std::min(bytes.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), bytes.data(), count);
  buffer[count] = '\0';
  return count;
}

bool Win32ProfileStore::WriteString(std::string_view section, std::string_view key,
                                    std::string_view value) {
  // The profile functions write a read-only file for a process that may
  // override the mark (root under Wine, an administrator's tools): the user's
  // mark wins, as on Linux.
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  return WritePrivateProfileStringW(FromAnsi(section).c_str(), FromAnsi(key).c_str(),
                                    FromAnsi(value).c_str(), path_.c_str()) != 0;
}

}  // namespace sorami
