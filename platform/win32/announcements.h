// Windows: announcements are messages posted to the widget window, from
// whichever thread hears of the change (Core Audio's notification threads
// post kMixerChangedMessage; winmm's mixer, opened with the window as its
// callback, posts MM_MIXM_CONTROL_CHANGE itself). The window's own thread
// runs the poll; nothing touches the widget from another thread.
#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>  // MM_MIXM_CONTROL_CHANGE
// clang-format on

#include "platform/announcements.h"

namespace sorami {

namespace win32 {

// A private message of the widget window: the default output device or its
// volume changed.
inline constexpr UINT kMixerChangedMessage = WM_APP + 0x51;

}  // namespace win32

// A value: drivers keep a copy of the window, so that a post from the
// system's threads never reaches for an object gone with the window's scope.
class Announcements {
 public:
  explicit Announcements(HWND window) : window_(window) {}

  // The window posted to; winmm's mixer takes it as its callback.
  HWND window() const { return window_; }
  // From any thread; false when the message could not be posted.
  bool Announce() const { return PostMessageW(window_, win32::kMixerChangedMessage, 0, 0) != 0; }

 private:
  HWND window_;
};

}  // namespace sorami
