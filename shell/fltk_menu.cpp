/*
 * Flattens the option menu's tree into the single array FLTK takes, where a submenu's items follow
 * its title and an empty item ends each level. The constructor fills items_ and itemOf_ in step,
 * one entry each, so Popup can turn the pointer FLTK returns into an index and then into a command
 * through ItemAt.
 */
#include "shell/fltk_menu.h"

#include <FL/Enumerations.H>

#include <functional>

#include "shell/fltk_fonts.h"

namespace sorami {

namespace {
constexpr int kMenuTextSize = 12;
}  // namespace

FltkMenu::FltkMenu(const OptionMenu& menu) {
  const auto tree = MenuTree();
  // The menu items point into these strings, so every caption is in place before the first push;
  // growth later could move them and leave the pointers dangling.
  captions_.reserve(tree.size());
  for (const MenuEntry& entry : tree) captions_.emplace_back(menu.Caption(entry.item));

  auto push = [this](const char* text, int flags, std::optional<MenuItem> item) {
    Fl_Menu_Item entry{};
    entry.text = text;
    entry.flags = flags;
    entry.labelfont_ = kUiFont;
    entry.labelsize_ = kMenuTextSize;
    entry.labelcolor_ = FL_FOREGROUND_COLOR;
    items_.push_back(entry);
    itemOf_.push_back(item);
  };
  auto endMenu = [this] {
    items_.push_back(Fl_Menu_Item{});
    itemOf_.push_back(std::nullopt);
  };

  int depth = 0;
  std::vector<std::size_t> lastAt;  // per depth: the latest item of the open (sub)menu
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const MenuEntry& entry = tree[i];
    // Each level left needs its own end: going from depth 2 back to 0 adds two.
    for (; depth > entry.depth; --depth) endMenu();
    const auto level = static_cast<std::size_t>(entry.depth);
    if (entry.kind == MenuKind::Separator) {
      // FLTK draws a divider below an item rather than as an item of its own.
      if (level < lastAt.size()) items_[lastAt[level]].flags |= FL_MENU_DIVIDER;
      continue;
    }
    int flags = 0;
    if (entry.kind == MenuKind::Submenu) flags = FL_SUBMENU;
    if (entry.kind == MenuKind::CheckItem) {
      flags = FL_MENU_TOGGLE | (menu.Checked(entry.item) ? FL_MENU_VALUE : 0);
    }
    // Drops the deeper levels already closed, so a separator marks an item of its own menu.
    // Indices are kept because items_ may move as it grows.
    lastAt.resize(level + 1);
    lastAt[level] = items_.size();
    push(captions_[i].c_str(), flags, entry.item);
    if (entry.kind == MenuKind::Submenu) depth = entry.depth + 1;
  }
  for (; depth > 0; --depth) endMenu();
  endMenu();
}

std::optional<MenuItem> FltkMenu::ItemAt(const Fl_Menu_Item* entry) const {
  // The built-in < gives no reliable order for pointers into different arrays; std::less does.
  const std::less<const Fl_Menu_Item*> before;
  if (entry == nullptr || before(entry, items_.data()) ||
      !before(entry, items_.data() + items_.size())) {
    return std::nullopt;
  }
  return itemOf_[static_cast<std::size_t>(entry - items_.data())];
}

std::optional<MenuItem> FltkMenu::Popup(int x, int y) const {
  // Dismissing the menu gives a null pointer, which ItemAt turns into no item.
  const std::optional<MenuItem> picked = ItemAt(items_.front().popup(x, y));
  // Submenu titles only open their submenu; they are never commands.
  if (picked == MenuItem::medit || picked == MenuItem::mTumami) return std::nullopt;
  return picked;
}

}  // namespace sorami
