// The context menu as an FLTK menu array, built afresh from the option store
// each time it pops up, so check marks and captions are always current.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <optional>
#include <string>
#include <vector>

#include "core/option_menu.h"

namespace sorami {

class FltkMenu {
 public:
  // scale: the whole-number scale the widget is drawn at; the menu's text and
  // rows grow with it.
  explicit FltkMenu(const OptionMenu& menu, int scale = 1);
  FltkMenu(const FltkMenu&) = delete;
  FltkMenu& operator=(const FltkMenu&) = delete;

  // The array FLTK walks: submenus end with an empty item, and so does the root.
  const Fl_Menu_Item* items() const { return items_.data(); }
  // The core's command for an entry of items(); none for null or a terminator.
  std::optional<MenuCommand> ItemAt(const Fl_Menu_Item* entry) const;

  // Pops the menu up at a point of the window that has the pointer, and waits.
  std::optional<MenuCommand> Popup(int x, int y) const;

 private:
  std::vector<std::string> captions_;  // items_ points into these
  std::vector<Fl_Menu_Item> items_;
  std::vector<std::optional<MenuCommand>> itemOf_;  // parallel to items_
  int scale_;
};

}  // namespace sorami
