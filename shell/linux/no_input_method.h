// FLTK on a display without an input method (no_input_method.cpp says why).
#pragma once

#include <X11/Xlib.h>

namespace sorami {

// FLTK's display open on that connection, with no input method and without
// FLTK's warning that there is none.
void OpenFltkWithoutInputMethod(Display* display);

}  // namespace sorami
