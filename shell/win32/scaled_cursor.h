// The knob's hand cursor at the face's whole-number scale: every pixel of the
// picture and of its mask repeated, the hot spot moved with them.
#pragma once

#include <windows.h>

#include "shell/win32/handles.h"

namespace sorami::win32 {

// A new cursor scale times the size of source; empty when it cannot be built.
Cursor ScaledCursor(HCURSOR source, int scale);

// The knob's hand at the face's present scale, made from the picture at scale 1
// (which stays the caller's).
class HandCursor {
 public:
  explicit HandCursor(HCURSOR atOne = nullptr) : atOne_(atOne), shown_(atOne) {}
  // The hand at another scale. Where the old one is the pointer's cursor, the
  // new one takes its place before the old one is released: the system must
  // never be left showing a destroyed cursor.
  void UseScale(int scale);
  HCURSOR get() const { return shown_; }

 private:
  HCURSOR atOne_;
  Cursor scaled_;            // empty at scale 1, or where it cannot be built
  HCURSOR shown_ = nullptr;  // the scaled one, else the one at scale 1
};

}  // namespace sorami::win32
