#include "settings/platform_settings.h"

#include <windows.h>

#include <string>

#include "platform/win32/module_path.h"
#include "platform/win32/text.h"
#include "settings/settings_file.h"
#include "settings/win32/profile_store.h"

namespace sorami {

// In UTF-8, whatever the folder's name: the ANSI form of a name the code page
// cannot spell names another file, or none.
std::string PlatformSettingsPath(std::string_view nameSuffix) {
  const std::wstring path = win32::ModulePath();
  return path.empty() ? std::string() : SettingsPathBeside(win32::Narrow(path), nameSuffix);
}

std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path) {
  return std::make_unique<Win32ProfileStore>(path);
}

}  // namespace sorami
