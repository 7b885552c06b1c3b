#include "settings/platform_settings.h"

#include <windows.h>

#include <string>

#include "settings/settings_file.h"
#include "settings/win32/profile_store.h"
#include "settings/win32/text.h"

namespace sorami {

// In UTF-8, whatever the folder's name: the ANSI form of a name the code page
// cannot spell names another file, or none.
std::string PlatformSettingsPath() {
  // Grow the buffer until the whole module path fits (long paths exceed MAX_PATH).
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return SettingsPathBeside(win32::Narrow(path));
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path) {
  return std::make_unique<Win32ProfileStore>(path);
}

}  // namespace sorami
