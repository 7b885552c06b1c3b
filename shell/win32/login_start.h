// Start at login on Windows: the value "Sorami" in the user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run), holding this
// executable's quoted path, where the Startup switch of Task Manager and
// Settings has not turned it off (its mark under Explorer\StartupApproved\Run).
// The microphone's widget has a value and a mark of its own, "Sorami
// Microphone", whose command adds the launch option; the switch shows the
// two apart, and neither widget's item touches the other's.
#pragma once

#include <string>

#include "core/login_start.h"
#include "mixer/mixer_driver.h"

namespace sorami::win32 {

class RunKeyLoginStart final : public LoginStart {
 public:
  explicit RunKeyLoginStart(DeviceKind kind = DeviceKind::Output);
  bool Enabled() override;
  bool SetEnabled(bool enabled) override;

 private:
  bool Ours(const wchar_t* value) const;

  const wchar_t* valueName_;
  std::wstring command_;  // the quoted path and the option; empty when the system cannot name it
};

}  // namespace sorami::win32
