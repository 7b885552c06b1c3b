#include "settings/platform_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/user_files.h"
#include "settings/portable_profile_store.h"
#include "settings/settings_file.h"

namespace sorami {
namespace {

// The user's configuration directory may not exist yet on a fresh account.
// Settings that cannot be saved are reported once, on standard error, so they
// are not lost without a word; the widget itself goes on.
class ConfigDirProfileStore final : public ProfileStore {
 public:
  explicit ConfigDirProfileStore(const std::string& path) : path_(path), store_(path) {}
  std::size_t GetString(std::string_view section, std::string_view key,
                        std::span<char> buffer) override {
    return store_.GetString(section, key, buffer);
  }
  void HoldReads() override { store_.HoldReads(); }
  void ReleaseReads() override { store_.ReleaseReads(); }
  bool WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    CreateParentDirectories(path_);
    const bool written = store_.WriteString(section, key, value);
    if (!written && !store_.FileFailure().empty() && !warned_) {
      warned_ = true;
      std::fprintf(stderr, "sorami: cannot save the settings to %s: %s\n",
                   path_.empty() ? "(no settings file)" : path_.c_str(),
                   store_.FileFailure().c_str());
    }
    return written;
  }

 private:
  std::string path_;
  PortableProfileStore store_;
  bool warned_ = false;  // one store per process: one line per process
};

}  // namespace

std::string PlatformSettingsPath(std::string_view nameSuffix) {
  const std::string home = HomeDirectory();
  const std::string program = ExecutablePath();
  return SettingsPathInConfigDir(program.empty() ? "sorami" : program,
                                 std::getenv("XDG_CONFIG_HOME"),
                                 home.empty() ? nullptr : home.c_str(), nameSuffix);
}

std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path) {
  return std::make_unique<ConfigDirProfileStore>(path);
}

}  // namespace sorami
