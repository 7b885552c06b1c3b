#include "shell/linux/login_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/user_files.h"
#include "settings/file_ops.h"
#include "shell/desktop_entry.h"

namespace sorami {

namespace {

constexpr std::size_t kLargestEntry = 64 * 1024;

// This very file, wherever it was started from and by whatever name. A file
// replaced since it started ("... (deleted)") names no copy that could start.
std::string StartableExecutablePath() {
  std::string path = ExecutablePath();
  struct stat file {};
  return !path.empty() && stat(path.c_str(), &file) == 0 ? path : std::string();
}

// PROGRAM as the file it names: a bare name is looked up on the PATH, as a
// launcher does; links are followed.
std::string ResolvedProgram(const std::string& program) {
  std::string found = program;
  if (program.find('/') == std::string::npos) {
    found.clear();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (found.empty() && !dirs.empty()) {
      const std::size_t colon = dirs.find(':');
      const std::string dir(dirs.substr(0, colon));
      dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
      const std::string candidate = dir + "/" + program;
      if (!dir.empty() && dir.front() == '/' && access(candidate.c_str(), X_OK) == 0) {
        found = candidate;
      }
    }
  }
  char* real = found.empty() ? nullptr : realpath(found.c_str(), nullptr);
  if (real == nullptr) return found;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Each of $XDG_CONFIG_DIRS (relative ones are ignored), else /etc/xdg, with
// the entry's name: the most important first.
std::vector<std::string> SystemEntryPaths(std::string_view name) {
  std::vector<std::string> paths;
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view rest = dirs != nullptr ? dirs : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    if (!dir.empty() && dir.front() == '/') {
      paths.push_back(std::string(dir) + "/autostart/" + std::string(name));
    }
  }
  if (paths.empty()) paths.push_back("/etc/xdg/autostart/" + std::string(name));
  return paths;
}

// Empty when neither the variable nor the home directory gives a place; entryPath_ then stays
// empty, and both methods answer false.
std::string ConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative value is invalid and is to be ignored.
  if (config != nullptr && config[0] == '/') return config;
  const std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.config";
}

}  // namespace

XdgLoginStart::XdgLoginStart(DeviceKind kind)
    : kind_(kind),
      systemEntries_(SystemEntryPaths(AutostartEntryName(kind))),
      program_(StartableExecutablePath()) {
  const std::string config = ConfigDirectory();
  if (!config.empty()) entryPath_ = config + "/autostart/" + std::string(AutostartEntryName(kind));
}

bool XdgLoginStart::SystemEntry(std::string& text) const {
  for (const std::string& path : systemEntries_) {
    const ReadStatus read = SystemFileOps().ReadAll(path, kLargestEntry, text);
    if (read != ReadStatus::kMissing) return read == ReadStatus::kOk;
  }
  return false;
}

// The user's entry overrides a system-wide one of the same name, even one
// that cannot be read (the session cannot read it either).
bool XdgLoginStart::ApplyingEntry(std::string& text) const {
  if (!entryPath_.empty()) {
    const ReadStatus read = SystemFileOps().ReadAll(entryPath_, kLargestEntry, text);
    if (read != ReadStatus::kMissing) return read == ReadStatus::kOk;
  }
  return SystemEntry(text);
}

bool XdgLoginStart::Enabled() {
  std::string entry;
  if (program_.empty() || !ApplyingEntry(entry) || EntryHidden(entry)) return false;
  // The output's entry that starts the microphone's widget, or the other way
  // round, does not start this one.
  const std::optional<std::string> runs = EntryProgram(entry);
  return runs && EntryKind(entry) == kind_ && ResolvedProgram(*runs) == ResolvedProgram(program_);
}

bool XdgLoginStart::SetEnabled(bool enabled) {
  if (entryPath_.empty()) return false;
  std::optional<std::string> text;
  if (enabled) {
    text = AutostartEntryText(program_, kind_);
    if (!text) {
      std::fprintf(stderr, "sorami: cannot start at login from %s: %.*s\n", program_.c_str(),
                   static_cast<int>(UnstartableBecause(program_).size()),
                   UnstartableBecause(program_).data());
      return false;
    }
  } else {
    // A system-wide entry would start it still: the user's own, hidden, stops it.
    std::string system;
    if (SystemEntry(system) && !EntryHidden(system)) {
      text = HiddenEntryText(kind_);
    } else if (unlink(entryPath_.c_str()) == 0 || errno == ENOENT) {
      return true;
    } else {
      std::fprintf(stderr, "sorami: cannot remove %s: %s\n", entryPath_.c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  CreateParentDirectories(entryPath_);
  if (ReplaceFileContent(SystemFileOps(), entryPath_, *text)) return true;
  std::fprintf(stderr, "sorami: cannot write %s: %s\n", entryPath_.c_str(),
               SystemFileOps().LastError().c_str());
  return false;
}

}  // namespace sorami
