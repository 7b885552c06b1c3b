// How it works: the widget takes keys (arrows, M, Enter, Escape, Alt+F4) but
// never text, so it needs no input method. FLTK opens one as it opens the
// display, with one call to XOpenIM. The definition below, linked into the
// executable, stands in for Xlib's for that call and answers that there is
// none; FLTK then reads keys with XLookupString, and warns once that it found
// no method, which the open mutes and then restores FLTK's warning handler.
//
// The saving: Xlib parsing the locale's compose table and the method's font
// set (five round trips), about 10 ms of a start of some 20 ms.
//
// What it leans on: FLTK reaching the method through XOpenIM, and warning
// through Fl::warning. linux_start_shortcuts_test fails when FLTK opens a
// method all the same, or leaves another warning handler behind.
#include "shell/linux/no_input_method.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xresource.h>

namespace sorami {

namespace {

void IgnoreFltkWarning(const char*, ...) {}

}  // namespace

void OpenFltkWithoutInputMethod(Display* display) {
  const auto warning = Fl::warning;
  Fl::warning = IgnoreFltkWarning;
  fl_open_display(display);
  Fl::warning = warning;
}

}  // namespace sorami

// In this file, with the open that needs it, so that linking the open links it.
extern "C" XIM XOpenIM(Display*, XrmDatabase, char*, char*) {
  return nullptr;
}
