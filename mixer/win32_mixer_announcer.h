// How the Windows mixer drivers tell the widget window of an outside change:
// winmm posts MM_MIXM_CONTROL_CHANGE itself, Core Audio's notification
// threads post kMixerChangedMessage. Either way the window's own thread runs
// the poll; nothing touches the widget from another thread.
#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>  // MM_MIXM_CONTROL_CHANGE
// clang-format on

#include "mixer/mixer_driver.h"

namespace sorami::win32 {

// A private message of the widget window: the default output device or its
// volume changed.
inline constexpr UINT kMixerChangedMessage = WM_APP + 0x51;

class MixerAnnouncer {
 public:
  virtual ~MixerAnnouncer() = default;
  // From now on outside changes are announced to `window` (nullptr: to nobody).
  virtual void AnnounceTo(HWND window) = 0;
};

// The driver's announcer, or nullptr when it has none.
inline MixerAnnouncer* AnnouncerOf(MixerDriver& driver) {
  return dynamic_cast<MixerAnnouncer*>(&driver);
}

}  // namespace sorami::win32
