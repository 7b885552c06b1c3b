#include "shell/linux/menu.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "core/output_caption.h"
#include "shell/linux/fonts.h"

namespace sorami {

namespace {

constexpr int kMenuTextSize = 12;
// The toolkit's fixed space between a menu's rows, in pixels.
constexpr int kMenuLeading = 4;
// Set while a menu is open: the scale its rows are measured at.
int g_rowScale = 1;

// A caption drawn as the toolkit's plain label, measured taller by the extra
// scale's share of the fixed leading, so the rows grow with the text.
// Captions are text only: an output's name that starts with '@' is no symbol.
void DrawCaption(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
  fl_font(label->font, label->size);
  fl_color(static_cast<Fl_Color>(label->color));
  fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void MeasureCaption(const Fl_Label* label, int& w, int& h) {
  fl_font(label->font, label->size);
  w = h = 0;
  fl_measure(label->value, w, h, 0);
  h += kMenuLeading * (g_rowScale - 1);
}

constexpr Fl_Labeltype kCaptionLabel = FL_FREE_LABELTYPE;

// The menu's look at a scale while it is open. The toolkit draws a menu's
// check boxes at its normal size, whatever the text's, so that grows too.
class ScaledMenuLook {
 public:
  explicit ScaledMenuLook(int scale) : savedNormalSize_(FL_NORMAL_SIZE) {
    FL_NORMAL_SIZE = savedNormalSize_ * scale;
    g_rowScale = scale;
  }
  ~ScaledMenuLook() {
    FL_NORMAL_SIZE = savedNormalSize_;
    g_rowScale = 1;
  }
  ScaledMenuLook(const ScaledMenuLook&) = delete;
  ScaledMenuLook& operator=(const ScaledMenuLook&) = delete;

 private:
  Fl_Fontsize savedNormalSize_;
};

}  // namespace

FltkMenu::FltkMenu(const OptionMenu& menu, int scale) : scale_(scale < 1 ? 1 : scale) {
  Fl::set_labeltype(kCaptionLabel, DrawCaption, MeasureCaption);
  const auto tree = menu.Tree();
  const auto outputs = menu.OutputRows();
  // Reserved whole, so that the items' pointers into the captions stay put.
  captions_.reserve(tree.size() + outputs.size());
  for (const MenuEntry& entry : tree) captions_.emplace_back(menu.Caption(entry.item));

  auto push = [this](const char* text, int flags, std::optional<MenuCommand> item) {
    Fl_Menu_Item entry{};
    entry.text = text;
    entry.flags = flags;
    entry.labeltype_ = kCaptionLabel;
    entry.labelfont_ = kUiFont;
    entry.labelsize_ = static_cast<Fl_Fontsize>(kMenuTextSize * scale_);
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
    for (; depth > entry.depth; --depth) endMenu();
    const auto level = static_cast<std::size_t>(entry.depth);
    if (entry.kind == MenuKind::Separator) {
      // FLTK draws a divider below an item rather than as an item of its own.
      if (level < lastAt.size()) items_[lastAt[level]].flags |= FL_MENU_DIVIDER;
      continue;
    }
    lastAt.resize(level + 1);
    if (entry.kind == MenuKind::OutputRows) {
      for (std::size_t row = 0; row < outputs.size(); ++row) {
        const OutputRow& output = outputs[row];
        captions_.push_back(DoubledAmpersands(output.caption));
        lastAt[level] = items_.size();
        push(captions_.back().c_str(),
             FL_MENU_RADIO | (output.checked ? FL_MENU_VALUE : 0) |
                 (output.enabled ? 0 : FL_MENU_INACTIVE),
             MenuCommand{MenuItem::Output, row});
      }
      continue;
    }
    int flags = 0;
    if (entry.kind == MenuKind::Submenu) flags = FL_SUBMENU;
    if (entry.kind == MenuKind::CheckItem) {
      flags = FL_MENU_TOGGLE | (menu.Checked(entry.item) ? FL_MENU_VALUE : 0);
    }
    lastAt[level] = items_.size();
    push(captions_[i].c_str(), flags, entry.item);
    if (entry.kind == MenuKind::Submenu) depth = entry.depth + 1;
  }
  for (; depth > 0; --depth) endMenu();
  endMenu();
}

std::optional<MenuCommand> FltkMenu::ItemAt(const Fl_Menu_Item* entry) const {
  const std::less<const Fl_Menu_Item*> before;
  if (entry == nullptr || before(entry, items_.data()) ||
      !before(entry, items_.data() + items_.size())) {
    return std::nullopt;
  }
  return itemOf_[static_cast<std::size_t>(entry - items_.data())];
}

std::optional<MenuCommand> FltkMenu::Popup(int x, int y) const {
  const ScaledMenuLook look(scale_);
  const Fl_Menu_Item* entry = items_.front().popup(x, y);
  const std::optional<MenuCommand> picked = ItemAt(entry);
  // Submenu titles only open their submenu, and a disabled row does nothing.
  if (!picked || (entry->flags & (FL_SUBMENU | FL_MENU_INACTIVE)) != 0) return std::nullopt;
  return picked;
}

}  // namespace sorami
