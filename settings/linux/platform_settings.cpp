#include "settings/platform_settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/portable_profile_store.h"
#include "settings/settings_file.h"

namespace sorami {
namespace {

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "sorami";
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

// $HOME, else the home directory of the user's account.
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

// Each missing directory above path, created on the way down (as mkdir -p).
void CreateParentDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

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

std::string PlatformSettingsPath() {
  const std::string home = HomeDirectory();
  return SettingsPathInConfigDir(ExecutablePath(), std::getenv("XDG_CONFIG_HOME"),
                                 home.empty() ? nullptr : home.c_str());
}

std::unique_ptr<ProfileStore> MakePlatformProfileStore(const std::string& path) {
  return std::make_unique<ConfigDirProfileStore>(path);
}

}  // namespace sorami
