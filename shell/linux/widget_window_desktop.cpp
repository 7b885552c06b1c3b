// The widget window as the desktop around it, for the core.
#include <FL/Fl.H>

#include <cmath>
#include <cstdlib>

#include "core/twips.h"
#include "core/widget_app.h"
#include "shell/linux/desktop_move.h"
#include "shell/linux/menu.h"
#include "shell/linux/widget_window.h"
#include "shell/linux/x11.h"

namespace sorami {

// The desktop's logical resolution, the same both ways; not the screen's
// millimetres, which servers report loosely.
double FltkWidgetWindow::TwipsPerPixelX() const {
  return TwipsPerPixel(metrics_.dpi);
}

double FltkWidgetWindow::TwipsPerPixelY() const {
  return TwipsPerPixel(metrics_.dpi);
}

int FltkWidgetWindow::ScreenWidthPixels() const {
  return Fl::w();
}

int FltkWidgetWindow::WindowSizePixels() const {
  return side();
}

// The height the widget is centred on. The system's full-screen client height
// plus one caption is the work area's height, and that is what the window
// manager reports here (the whole screen when no window manager runs), so no
// caption is added on top.
int FltkWidgetWindow::WorkAreaHeightPixels() const {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  return h;
}

PixelPoint FltkWidgetWindow::WindowPosition() const {
  return placement_.Position();
}

void FltkWidgetWindow::PlaceWindow(PixelPoint topLeft) {
  placement_.Place(topLeft);
}

void FltkWidgetWindow::ShowAboveOthers() {
  placement_.ShowTopmost();
}

void FltkWidgetWindow::MoveWithPointer() {
  sorami::MoveWithPointer(*this);
}

void FltkWidgetWindow::TakeFocus() {
  ActivateWindow(*this);
}

std::optional<MenuCommand> FltkWidgetWindow::PopupMenu(const OptionMenu& menu) {
  const FltkMenu popup(menu, metrics_.scale);
  return popup.Popup(Fl::event_x(), Fl::event_y());
}

// The toolkit places a popup from the position of the event being handled
// (here a key's, in the widget's window): the menu opens at the widget's middle.
std::optional<MenuCommand> FltkWidgetWindow::PopupMenuAtWidget(const OptionMenu& menu) {
  const FltkMenu popup(menu, metrics_.scale);
  return popup.Popup(side() / 2, side() / 2);
}

void FltkWidgetWindow::ShowAboutBoxModal() {
  about_.ShowModal();
}

void FltkWidgetWindow::CloseAboutBox() {
  about_.Close();
}

// The exit sequence has written the settings already; nothing else needs an
// orderly end, and the windows go with the display connection.
void FltkWidgetWindow::EndProcess() {
  std::exit(0);
}

}  // namespace sorami
