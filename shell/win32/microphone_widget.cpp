#include "shell/win32/microphone_widget.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "shell/beside_place.h"
#include "shell/win32/ascii_wide.h"
#include "shell/win32/launch.h"

namespace sorami::win32 {

namespace {

constexpr AsciiWide<kBesideVariable.size()> kBesideVariableWide(kBesideVariable);

// Named as the window's class, in the session's namespace: one microphone
// widget a desktop, as its window's class is one a desktop.
constexpr wchar_t kClaimName[] = L"SoramiMicrophone";

HWND MicrophoneWindow() {
  return FindWindowW(kMicrophoneWindowClass, nullptr);
}

// The variable set for the child alone: CreateProcessW copies the process's
// own environment, which gets it back as it was at once.
class BesideForChild {
 public:
  explicit BesideForChild(PixelPoint beside) {
    // ASCII digits, minus and comma, at most 23 of them.
    const std::string text = BesidePlaceText(beside);
    wchar_t wide[24] = {};
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), std::size(wide) - 1), wide);
    SetEnvironmentVariableW(kBesideVariableWide.text, wide);
  }
  ~BesideForChild() { SetEnvironmentVariableW(kBesideVariableWide.text, nullptr); }
  BesideForChild(const BesideForChild&) = delete;
  BesideForChild& operator=(const BesideForChild&) = delete;
};

}  // namespace

bool MicrophoneProcess::Running() {
  return MicrophoneWindow() != nullptr;
}

bool MicrophoneProcess::Open(PixelPoint beside) {
  if (Running()) return true;
  // CreateProcessW may write into the command line it is given.
  std::wstring command = LaunchCommand(DeviceKind::Input);
  if (command.empty()) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BesideForChild place(beside);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return false;
  }
  // Nothing waits on it: it lives on its own, and may outlive this widget.
  KernelObject process(started.hProcess);
  KernelObject thread(started.hThread);
  return true;
}

void MicrophoneProcess::Close() {
  if (HWND window = MicrophoneWindow()) PostMessageW(window, WM_CLOSE, 0, 0);
}

MicrophoneClaim::MicrophoneClaim() : mutex_(CreateMutexW(nullptr, FALSE, kClaimName)) {
  // Without the mutex the window's class is the only guard left.
  held_ = mutex_ ? GetLastError() != ERROR_ALREADY_EXISTS : MicrophoneWindow() == nullptr;
}

}  // namespace sorami::win32
