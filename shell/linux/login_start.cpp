#include "shell/linux/login_start.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "settings/file_ops.h"
#include "shell/desktop_entry.h"

namespace sorami {

namespace {

constexpr std::size_t kLargestEntry = 64 * 1024;

// This very file, wherever it was started from and by whatever name. A file
// replaced since it started ("... (deleted)") names no copy that could start.
std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      struct stat file {};
      return stat(path.c_str(), &file) == 0 ? path : std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative value is invalid and is to be ignored.
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir) + "/.config";
  }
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

}  // namespace

XdgLoginStart::XdgLoginStart() : program_(ExecutablePath()) {
  const std::string config = ConfigDirectory();
  if (!config.empty()) entryPath_ = config + "/autostart/sorami.desktop";
}

bool XdgLoginStart::Enabled() {
  if (entryPath_.empty() || program_.empty()) return false;
  std::string entry;
  if (SystemFileOps().ReadAll(entryPath_, kLargestEntry, entry) != ReadStatus::kOk) return false;
  return EntryStarts(entry, program_);
}

bool XdgLoginStart::SetEnabled(bool enabled) {
  if (entryPath_.empty()) return false;
  if (!enabled) {
    if (unlink(entryPath_.c_str()) == 0 || errno == ENOENT) return true;
    std::fprintf(stderr, "sorami: cannot remove %s: %s\n", entryPath_.c_str(),
                 std::strerror(errno));
    return false;
  }
  const std::optional<std::string> text = AutostartEntryText(program_);
  if (!text) return false;
  CreateParentDirectories(entryPath_);
  if (ReplaceFileContent(SystemFileOps(), entryPath_, *text)) return true;
  std::fprintf(stderr, "sorami: cannot write %s: %s\n", entryPath_.c_str(),
               SystemFileOps().LastError().c_str());
  return false;
}

}  // namespace sorami
