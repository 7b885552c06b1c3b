// The modal version box opened from the context menu.
#pragma once

#include <memory>

namespace sorami {

class AboutWindow;

class FltkAboutBox {
 public:
  // scale: the whole-number scale the widget is drawn at; the box, its
  // picture and its fonts are enlarged by it.
  explicit FltkAboutBox(int scale = 1);
  ~FltkAboutBox();
  FltkAboutBox(const FltkAboutBox&) = delete;
  FltkAboutBox& operator=(const FltkAboutBox&) = delete;

  // Opens a new box at the centre of the screen and returns once it is closed.
  void ShowModal();
  // Closes an open box; nothing happens when none is open.
  void Close();

 private:
  int scale_;
  std::unique_ptr<AboutWindow> window_;
};

}  // namespace sorami
