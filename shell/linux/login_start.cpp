/*
 * Switches starting at login on and off through a desktop entry in the user's autostart directory.
 * The program's path and the entry's path are worked out once, at construction, and an empty one
 * means it could not be found. The state is not cached: each query reads the entry again and
 * checks that it starts this program.
 */
#include "shell/linux/login_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "settings/file_ops.h"
#include "settings/linux/user_files.h"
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

XdgLoginStart::XdgLoginStart() : program_(StartableExecutablePath()) {
  const std::string config = ConfigDirectory();
  if (!config.empty()) entryPath_ = config + "/autostart/sorami.desktop";
}

bool XdgLoginStart::Enabled() {
  if (entryPath_.empty() || program_.empty()) return false;
  std::string entry;
  // An entry that is missing, unreadable or too large counts as off.
  if (SystemFileOps().ReadAll(entryPath_, kLargestEntry, entry) != ReadStatus::kOk) return false;
  return EntryStarts(entry, program_);
}

bool XdgLoginStart::SetEnabled(bool enabled) {
  if (entryPath_.empty()) return false;
  if (!enabled) {
    // An entry already gone is the state asked for, so it counts as success. Switching off does
    // not need program_.
    if (unlink(entryPath_.c_str()) == 0 || errno == ENOENT) return true;
    std::fprintf(stderr, "sorami: cannot remove %s: %s\n", entryPath_.c_str(),
                 std::strerror(errno));
    return false;
  }
  const std::optional<std::string> text = AutostartEntryText(program_);
  if (!text) return false;
  // The autostart directory may not exist yet, and the write below needs it.
  CreateParentDirectories(entryPath_);
  if (ReplaceFileContent(SystemFileOps(), entryPath_, *text)) return true;
  std::fprintf(stderr, "sorami: cannot write %s: %s\n", entryPath_.c_str(),
               SystemFileOps().LastError().c_str());
  return false;
}

}  // namespace sorami
