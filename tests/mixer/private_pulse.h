// A private PulseAudio with the null sink "speakers", started the way
// tests/env/start.sh starts the shared one, that a test may stop and start
// again; and a guard for the variables such a test points at it.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorami::testing {

inline std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

inline bool IsSocket(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Restores the variables that a restart test points at its own server.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<const char*> names) {
    for (const char* name : names) saved_.push_back({name, Env(name)});
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A private PulseAudio with the null sink "speakers", started the way
// tests/env/start.sh starts the shared one, that the test may kill and restart.
class PrivatePulse {
 public:
  PrivatePulse() {
    char pattern[] = "/tmp/sorami-pulse-XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~PrivatePulse() {
    Stop();
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  std::string runtime() const { return dir_ + "/xdg"; }
  std::string socket() const { return runtime() + "/pulse/native"; }

  bool Start() {
    if (dir_.empty()) return false;
    std::filesystem::create_directories(runtime());
    std::filesystem::create_directories(dir_ + "/home");
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::string command =
        "XDG_RUNTIME_DIR='" + runtime() + "' HOME='" + dir_ + "/home' " +
        "pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes "
        "-L 'module-null-sink sink_name=speakers' -L module-native-protocol-unix "
        "-L module-always-sink 2>>'" +
        dir_ + "/pulse.log'";
    if (std::system(command.c_str()) != 0) return false;
    for (int i = 0; i < 100 && !IsSocket(socket()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream pidFile(runtime() + "/pulse/pid");
    pidFile >> pid_;
    return IsSocket(socket()) && pid_ > 0;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200 && kill(pid_, 0) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    pid_ = 0;
  }

 private:
  std::string dir_;
  pid_t pid_ = 0;
};

}  // namespace sorami::testing
