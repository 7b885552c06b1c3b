// The desktop entries that start the widgets at login (the XDG autostart
// folder's sorami.desktop, and sorami-microphone.desktop for the
// microphone's): their texts, and whether a text starts a program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mixer/mixer_driver.h"

namespace sorami {

// Why no entry can start `program`, in words for a message; empty when one
// can. An entry holds UTF-8 only. The format can quote any character, but
// the desktops' launchers cannot: GLib's and systemd's autostart generator
// look for the program before they undo a '%%' (the form for '%'), and the
// generator's units refuse a program whose path holds a quote, '$', '`',
// '\' or a control character; so such a path never starts at login.
std::string UnstartableBecause(std::string_view program);

// The entry's file name for each widget: each has its own, and neither
// touches the other's.
std::string_view AutostartEntryName(DeviceKind kind);

// An entry that runs `program` (an absolute path), quoted as the entry
// format's Exec key needs, with no arguments for the output's widget and the
// launch option for the microphone's. None where UnstartableBecause says why.
std::optional<std::string> AutostartEntryText(std::string_view program,
                                              DeviceKind kind = DeviceKind::Output);

// The user's entry that stops a system-wide one of the same name.
std::string HiddenEntryText(DeviceKind kind = DeviceKind::Output);

// The program an entry's Exec key runs: its first argument, unquoted and
// unescaped. None without a usable Exec key in the [Desktop Entry] group, and
// none where launchers could read another program from it: an entry that is
// not well formed, a group or key given twice, an escape or a quote that the
// format does not define.
std::optional<std::string> EntryProgram(std::string_view entry);

// Which widget the entry's program starts as, by the launch option among the
// arguments after it. None where EntryProgram has none, or where a later
// argument is quoted as the format does not say (launchers refuse the entry).
std::optional<DeviceKind> EntryKind(std::string_view entry);

// True when the entry is marked hidden (as deleted) or turned off: the
// session starts nothing from it. So is an entry that is not well formed,
// and one whose flag is neither "true" nor "false".
bool EntryHidden(std::string_view entry);

// True when the entry runs `program` and is not marked hidden or turned off,
// so the session starts it.
bool EntryStarts(std::string_view entry, std::string_view program);

}  // namespace sorami
