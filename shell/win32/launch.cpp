#include "shell/win32/launch.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/widget_kind.h"
#include "platform/win32/module_path.h"
#include "platform/win32/text.h"
#include "shell/beside_place.h"
#include "shell/win32/ascii_wide.h"
#include "shell/win32/command_line.h"

namespace sorami::win32 {

namespace {

constexpr AsciiWide<kMicrophoneOption.size()> kMicrophoneOptionWide(kMicrophoneOption);
constexpr AsciiWide<kBesideVariable.size()> kBesideVariableWide(kBesideVariable);

// The variable as set, up to a length no place has; a longer one, or one
// with a character past ASCII, is no place.
std::optional<PixelPoint> BesideFromEnvironment() {
  wchar_t value[32];
  const DWORD length = GetEnvironmentVariableW(kBesideVariableWide.text, value, std::size(value));
  if (length == 0 || length >= std::size(value)) return std::nullopt;
  char ascii[std::size(value)];
  for (DWORD i = 0; i < length; ++i) {
    if (value[i] > 0x7F) return std::nullopt;
    ascii[i] = static_cast<char>(value[i]);
  }
  return ParseBesidePlace({ascii, length});
}

}  // namespace

Launch ThisLaunch() {
  // Each argument in UTF-8, where the core reads the option.
  const std::string all = Narrow(ArgumentsOf(GetCommandLineW()));
  std::vector<std::string_view> arguments(static_cast<std::size_t>(std::ranges::count(all, '\0')));
  const char* at = all.c_str();
  for (std::string_view& argument : arguments) {
    argument = at;  // to its end
    at += argument.size() + 1;
  }
  Launch launch{KindFromArguments(arguments), std::nullopt};
  if (launch.kind == DeviceKind::Input) launch.beside = BesideFromEnvironment();
  return launch;
}

std::wstring LaunchCommand(DeviceKind kind) {
  const std::wstring path = ModulePath();
  if (path.empty()) return {};
  const std::wstring_view option =
      kind == DeviceKind::Input ? kMicrophoneOptionWide.view() : std::wstring_view();
  // "PATH", then " OPTION" where there is one.
  std::wstring command(path.size() + 2 + (option.empty() ? 0 : 1 + option.size()), L'"');
  path.copy(command.data() + 1, path.size());
  if (!option.empty()) {
    command[path.size() + 2] = L' ';
    option.copy(command.data() + path.size() + 3, option.size());
  }
  return command;
}

}  // namespace sorami::win32
