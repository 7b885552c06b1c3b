// Start at login on Windows: the value "Sorami" in the user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run), holding this
// executable's quoted path, where the Startup switch of Task Manager and
// Settings has not turned it off (its mark under Explorer\StartupApproved\Run).
#pragma once

#include <string>

#include "core/login_start.h"

namespace sorami::win32 {

class RunKeyLoginStart final : public LoginStart {
 public:
  RunKeyLoginStart();
  bool Enabled() override;
  bool SetEnabled(bool enabled) override;

 private:
  std::wstring command_;  // the quoted path; empty when the system cannot name it
};

}  // namespace sorami::win32
