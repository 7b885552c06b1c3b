// Where the widget window goes and how the window manager is asked to keep
// it: the asked place brought onto a screen, above the others, off the
// taskbar, on every workspace, and the place and size asked again once the
// manager has taken the window on.
#pragma once

#include <FL/Fl_Window.H>

#include "core/ports.h"

namespace sorami {

class FltkPlacement {
 public:
  // side: the window's one size in device pixels, both ways.
  FltkPlacement(Fl_Window& window, int side) : window_(window), side_(side) {}

  void Place(PixelPoint topLeft);
  void ShowTopmost();
  // The top-left corner of the window's own area on the screen: what Place
  // takes, whatever frame a window manager puts around it.
  PixelPoint Position() const;

 private:
  void WaitUntilMapped();
  void SettleSizeAndPlace();
  bool AtAskedPlaceAndSize() const;

  Fl_Window& window_;
  int side_;
  PixelPoint asked_{};
};

}  // namespace sorami
