// Start at login on a Linux desktop: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/sorami.desktop (else ~/.config/autostart), that
// runs this executable by its absolute path; the microphone's widget has its
// own, sorami-microphone.desktop, which adds the launch option. A system-wide
// entry of the same name ($XDG_CONFIG_DIRS/autostart, else
// /etc/xdg/autostart) applies where the user has none; the user's own,
// hidden, stops it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/login_start.h"
#include "mixer/mixer_driver.h"

namespace sorami {

class XdgLoginStart final : public LoginStart {
 public:
  // KIND's entries' places and the program it runs, from the environment and /proc/self/exe.
  explicit XdgLoginStart(DeviceKind kind = DeviceKind::Output);
  // SYSTEM_ENTRIES: the system-wide entries, the most important first.
  XdgLoginStart(std::string entryPath, std::vector<std::string> systemEntries, std::string program,
                DeviceKind kind = DeviceKind::Output)
      : kind_(kind),
        entryPath_(std::move(entryPath)),
        systemEntries_(std::move(systemEntries)),
        program_(std::move(program)) {}

  bool Enabled() override;
  bool SetEnabled(bool enabled) override;

  const std::string& entryPath() const { return entryPath_; }

 private:
  // The text of the entry the session goes by; false when none applies.
  bool ApplyingEntry(std::string& text) const;
  // The text of the system-wide entry the user's own would override.
  bool SystemEntry(std::string& text) const;

  DeviceKind kind_;
  std::string entryPath_;  // empty without a home to keep it in
  std::vector<std::string> systemEntries_;
  std::string program_;  // empty when the executable cannot be named
};

}  // namespace sorami
