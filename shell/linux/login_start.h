// Start at login on a Linux desktop: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/sorami.desktop (else ~/.config/autostart), that
// runs this executable by its absolute path.
#pragma once

#include <string>

#include "core/login_start.h"

namespace sorami {

class XdgLoginStart final : public LoginStart {
 public:
  // The entry's place and the program it runs, from the environment and /proc/self/exe.
  XdgLoginStart();
  XdgLoginStart(std::string entryPath, std::string program)
      : entryPath_(std::move(entryPath)), program_(std::move(program)) {}

  bool Enabled() override;
  bool SetEnabled(bool enabled) override;

  const std::string& entryPath() const { return entryPath_; }

 private:
  std::string entryPath_;  // empty without a home to keep it in
  std::string program_;    // empty when the executable cannot be named
};

}  // namespace sorami
