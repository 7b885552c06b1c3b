// Which of the program's two widgets a process is: the output's (the default)
// or the microphone's, chosen by one launch option.
#pragma once

#include <span>
#include <string_view>

#include "mixer/mixer_driver.h"

namespace sorami {

// The launch option that makes the process the microphone's widget.
inline constexpr std::string_view kMicrophoneOption = "--microphone";

// The microphone's settings file is named as the output's, with this before
// its extension: the two widgets never write each other's file.
inline constexpr std::string_view kMicrophoneSettingsSuffix = "-mic";

// The kind the arguments ask for (without the program's name); anything else
// in them is left alone, as it always was.
inline DeviceKind KindFromArguments(std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (argument == kMicrophoneOption) return DeviceKind::Input;
  }
  return DeviceKind::Output;
}

inline std::string_view SettingsSuffix(DeviceKind kind) {
  return kind == DeviceKind::Input ? kMicrophoneSettingsSuffix : std::string_view();
}

}  // namespace sorami
