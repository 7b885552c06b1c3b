// The modal version box opened from the context menu.
#pragma once

#include <memory>

namespace sorami {

class AboutWindow;

class FltkAboutBox {
 public:
  FltkAboutBox();
  ~FltkAboutBox();
  FltkAboutBox(const FltkAboutBox&) = delete;
  FltkAboutBox& operator=(const FltkAboutBox&) = delete;

  // Opens a new box at the centre of the screen and returns once it is closed.
  void ShowModal();
  // Closes an open box; nothing happens when none is open.
  void Close();

 private:
  std::unique_ptr<AboutWindow> window_;
};

}  // namespace sorami
