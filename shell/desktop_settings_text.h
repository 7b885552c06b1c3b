// The desktop's own settings as X clients publish them, read from their raw
// bytes: the resource database text (as xrdb loads it) and the XSETTINGS
// blob (as a settings daemon serves it). Both come from other programs, so
// anything malformed simply gives no value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sorami {

// "Xft.dpi" of a resource database text: the desktop's logical resolution.
// None when it is missing or not a plausible positive number.
std::optional<double> XftDpiFromResources(std::string_view resources);

// An integer setting (such as "Net/DoubleClickTime") of an XSETTINGS blob.
std::optional<std::int32_t> XSettingsInteger(std::span<const unsigned char> blob,
                                             std::string_view name);

// What the widget takes from them: Xft.dpi to the nearest whole dot per inch,
// else the base resolution.
int DesktopDpiFromResources(std::string_view resources);

// Net/DoubleClickTime where it is a time one can double-click in, else the
// common default: a time of 0 would make every two clicks a double-click.
int DoubleClickMsFromXSettings(std::span<const unsigned char> blob);

}  // namespace sorami
