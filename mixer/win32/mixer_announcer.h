// How the Windows mixer drivers tell the widget window of an outside change:
// winmm posts MM_MIXM_CONTROL_CHANGE itself, Core Audio's notification
// threads post kMixerChangedMessage. Either way the window's own thread runs
// the poll; nothing touches the widget from another thread.
#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>  // MM_MIXM_CONTROL_CHANGE
// clang-format on

namespace sorami::win32 {

// A private message of the widget window: the default output device or its
// volume changed.
inline constexpr UINT kMixerChangedMessage = WM_APP + 0x51;

}  // namespace sorami::win32
