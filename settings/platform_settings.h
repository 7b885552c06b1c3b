// Where this system keeps the widget's settings file, and the store for it.
#pragma once

#include <memory>
#include <string>

#include "settings/profile_store.h"

namespace sorami {

// Windows: beside the executable. Linux: in the user's configuration directory,
// named after the executable; empty when the user has no home to keep it in.
std::string PlatformSettingsPath();

// Windows: the system's profile functions. Linux: the portable store, which
// also creates the configuration directory on the first write.
std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path);

}  // namespace sorami
