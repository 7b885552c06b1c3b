// The knob's hand cursor at the face's whole-number scale: every pixel of the
// picture and of its mask repeated, the hot spot moved with them.
#pragma once

#include <windows.h>

#include "shell/win32/handles.h"

namespace sorami::win32 {

// A new cursor scale times the size of source; empty when it cannot be built.
Cursor ScaledCursor(HCURSOR source, int scale);

}  // namespace sorami::win32
