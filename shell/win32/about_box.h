// The version box: a top-most fixed dialog frame, opened modally, closed by OK.
#pragma once

#include <windows.h>

#include "shell/win32/dpi.h"
#include "shell/win32/handles.h"

namespace sorami::win32 {

class AboutBox {
 public:
  struct Fonts {
    Font product;
    Font version;
    Font credit;
    Font button;
  };

  // The box is laid out at the whole-number scale of its own DPI: that of the
  // monitor it opens on, and anew at each DPI change.
  explicit AboutBox(const DpiSource& dpi) : dpi_(dpi) {}
  // Returns when the box is closed; the owner takes no input meanwhile.
  void ShowModal(HWND owner);
  // Closes an open box, as the exit does with every other window.
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Every control, font, picture and the frame's size at this many device
  // pixels per layout pixel; the top-left corner stays where it is.
  void LayOut(int scale);

  const DpiSource& dpi_;
  HWND window_ = nullptr;
  int scale_ = 1;
  Fonts fonts_;
};

}  // namespace sorami::win32
