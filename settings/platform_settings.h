// Where this system keeps the widget's settings file, and the store for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "settings/profile_store.h"

namespace sorami {

// Windows: beside the executable. Linux: in the user's configuration directory,
// named after the executable; empty when the user has no home to keep it in.
// NAMESUFFIX follows the name: another widget of the same program keeps its own file.
std::string PlatformSettingsPath(std::string_view nameSuffix = {});

// Windows: the system's profile functions. Linux: the portable store, which
// also creates the configuration directory on the first write.
std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path);

}  // namespace sorami
