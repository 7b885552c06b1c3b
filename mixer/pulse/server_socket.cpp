/*
 * Looks in the environment and the file system for signs of a sound server, without connecting to
 * one. PulseServerSocket works out a path and does not check it; SoundServerExpected tests that
 * path, then goes on to weaker signs, down to an installed program, and stops at the first that
 * holds.
 */
#include "mixer/pulse/server_socket.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace sorami {

std::string PulseServerSocket() {
  if (const char* named = std::getenv("PULSE_SERVER"); named != nullptr && *named != '\0') {
    std::string_view first(named);
    first = first.substr(0, first.find(' '));  // a list is tried from its first entry
    if (first.starts_with("unix:")) first.remove_prefix(5);
    // An entry such as unix:/run/a gives /run/a; tcp:host has no leading slash and gives an empty
    // path, with no fallback to the runtime directory.
    return first.starts_with('/') ? std::string(first) : std::string();
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
    return std::string(runtime) + "/pulse/native";
  }
  return {};
}

namespace {

bool Exists(const std::string& path) {
  return !path.empty() && access(path.c_str(), F_OK) == 0;
}

// Empty when the variable is unset or empty, so that REST alone is not taken for a path from the
// root.
std::string FromEnv(const char* name, std::string_view rest) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) + std::string(rest) : "";
}

bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  // An unset PATH gets two usual directories; empty entries are passed over, so /a::/b tries /a
  // and /b.
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() &&
        access((std::string(dir) + "/" + std::string(program)).c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

bool SoundServerExpected() {
  // Being set is enough, so a remote server counts though it has no local path.
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (Exists(PulseServerSocket()) || Exists(FromEnv("XDG_RUNTIME_DIR", "/pipewire-0"))) return true;
  const std::string unitDirs[] = {FromEnv("XDG_CONFIG_HOME", "/systemd/user"),
                                  FromEnv("HOME", "/.config/systemd/user"),
                                  "/etc/systemd/user",
                                  "/usr/local/lib/systemd/user",
                                  "/usr/lib/systemd/user",
                                  "/lib/systemd/user"};
  for (const std::string& dir : unitDirs) {
    if (dir.empty()) continue;
    for (const char* unit : {"/pulseaudio.service", "/pulseaudio.socket", "/pipewire-pulse.service",
                             "/pipewire-pulse.socket"}) {
      if (Exists(dir + unit)) return true;
    }
  }
  return OnPath("pulseaudio") || OnPath("pipewire-pulse");
}

}  // namespace sorami
