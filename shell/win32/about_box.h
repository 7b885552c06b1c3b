// The version box: a top-most fixed dialog frame, opened modally, closed by OK.
#pragma once

#include <windows.h>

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

  // Device pixels per pixel of the box's layout: the widget's own scale.
  void SetScale(int scale) { scale_ = scale; }
  // Returns when the box is closed; the owner takes no input meanwhile.
  void ShowModal(HWND owner);
  // Closes an open box, as the exit does with every other window.
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  int scale_ = 1;
  Fonts fonts_;
};

}  // namespace sorami::win32
