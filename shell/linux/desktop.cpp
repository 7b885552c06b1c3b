#include "shell/linux/desktop.h"

#include <FL/Fl.H>

#include <cmath>
#include <cstdlib>

#include "core/twips.h"
#include "core/widget_app.h"
#include "shell/linux/desktop_move.h"
#include "shell/linux/menu.h"
#include "shell/linux/x11.h"

namespace sorami {

// The desktop's logical resolution, the same both ways; not the screen's
// millimetres, which servers report loosely.
double FltkDesktop::TwipsPerPixelX() const {
  return TwipsPerPixel(metrics_.dpi);
}

double FltkDesktop::TwipsPerPixelY() const {
  return TwipsPerPixel(metrics_.dpi);
}

int FltkDesktop::ScreenWidthPixels() const {
  return Fl::w();
}

int FltkDesktop::WindowSizePixels() const {
  return window_.side();
}

// The height the widget is centred on. The system's full-screen client height
// plus one caption is the work area's height, and that is what the window
// manager reports here (the whole screen when no window manager runs), so no
// caption is added on top.
int FltkDesktop::WorkAreaHeightPixels() const {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  return h;
}

PixelPoint FltkDesktop::WindowPosition() const {
  return placement_.Position();
}

void FltkDesktop::PlaceWindow(PixelPoint topLeft) {
  placement_.Place(topLeft);
}

void FltkDesktop::ShowAboveOthers() {
  placement_.ShowTopmost();
}

void FltkDesktop::MoveWithPointer() {
  sorami::MoveWithPointer(window_);
}

void FltkDesktop::TakeFocus() {
  ActivateWindow(window_);
}

std::optional<MenuCommand> FltkDesktop::PopupMenu(const OptionMenu& menu) {
  const FltkMenu popup(menu, metrics_.scale);
  return popup.Popup(Fl::event_x(), Fl::event_y());
}

// The toolkit places a popup from the position of the event being handled
// (here a key's, in the widget's window): the menu opens at the widget's middle.
std::optional<MenuCommand> FltkDesktop::PopupMenuAtWidget(const OptionMenu& menu) {
  const FltkMenu popup(menu, metrics_.scale);
  return popup.Popup(window_.side() / 2, window_.side() / 2);
}

void FltkDesktop::ShowAboutBoxModal() {
  about_.ShowModal();
}

void FltkDesktop::CloseAboutBox() {
  about_.Close();
}

// The exit sequence has written the settings already; nothing else needs an
// orderly end, and the windows go with the display connection.
void FltkDesktop::EndProcess() {
  std::exit(0);
}

}  // namespace sorami
