/*
 * Builds the popup menu from the core's flat entry table, shows it, and turns the picked id back
 * into a MenuCommand. TrackContextMenu walks the table and Append adds each entry, passing the
 * outputs' entry on to AppendOutputs. Ids alone link the shown menu to the answer, so the
 * numbering at the top and the decoding at the end must change together.
 */
#include "shell/win32/context_menu.h"

#include "core/output_caption.h"
#include "platform/win32/text.h"
#include "shell/win32/handles.h"

namespace sorami::win32 {

namespace {

// Command ids start at 1: TrackPopupMenu reports 0 for "nothing picked". The
// outputs' rows follow the fixed items.
UINT CommandId(MenuItem item) {
  return static_cast<UINT>(item) + 1;
}
// With 10 fixed items, output row 0 gets id 11 and row 2 gets 13.
constexpr UINT kFirstOutputId = kMenuItemCount + 1;

void AppendOutputs(HMENU parent, const OptionMenu& menu) {
  const auto rows = menu.OutputRows();
  // No row has id 0, so it can stand for no checked row.
  UINT checked = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const UINT id = kFirstOutputId + static_cast<UINT>(row);
    // A single ampersand in menu text would be taken as a shortcut mark and not drawn.
    const std::wstring caption = Wide(DoubledAmpersands(rows[row].caption));
    AppendMenuW(parent, MF_STRING | (rows[row].enabled ? MF_ENABLED : MF_GRAYED), id,
                caption.c_str());
    if (rows[row].checked) checked = id;
  }
  // The one choice shows as the system's radio mark.
  if (checked != 0) {
    const UINT last = kFirstOutputId + static_cast<UINT>(rows.size()) - 1;
    CheckMenuRadioItem(parent, kFirstOutputId, last, checked, MF_BYCOMMAND);
  }
}

void Append(HMENU parent, const MenuEntry& entry, const OptionMenu& menu, HMENU submenu) {
  if (entry.kind == MenuKind::OutputRows) {
    AppendOutputs(parent, menu);
    return;
  }
  const std::wstring caption = Wide(menu.Caption(entry.item));
  switch (entry.kind) {
    case MenuKind::OutputRows:
      break;
    case MenuKind::Separator:
      AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
      break;
    case MenuKind::Submenu:
      AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                  caption.c_str());
      break;
    case MenuKind::CheckItem:
    case MenuKind::Command:
      AppendMenuW(parent, MF_STRING | (menu.Checked(entry.item) ? MF_CHECKED : MF_UNCHECKED),
                  CommandId(entry.item), caption.c_str());
      break;
  }
}

}  // namespace

std::optional<MenuCommand> TrackContextMenu(HWND owner, const OptionMenu& menu, POINT screenPoint) {
  Menu root(CreatePopupMenu());
  const auto tree = menu.Tree();
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const MenuEntry& entry = tree[i];
    // Entries of depth 1 were already added under their submenu by the inner loop.
    if (entry.depth != 0) continue;
    HMENU submenu = nullptr;
    if (entry.kind == MenuKind::Submenu) {
      // Owned by root once appended: DestroyMenu on root frees it.
      submenu = CreatePopupMenu();
      for (std::size_t j = i + 1; j < tree.size() && tree[j].depth == 1; ++j) {
        Append(submenu, tree[j], menu, nullptr);
      }
    }
    Append(root.get(), entry, menu, submenu);
  }
  // The menu closes properly on a click elsewhere only when its owner is in front.
  SetForegroundWindow(owner);
  // TPM_RETURNCMD gives the id back here instead of sending the owner a WM_COMMAND.
  const UINT picked =
      static_cast<UINT>(TrackPopupMenu(root.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x,
                                       screenPoint.y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  // The rows are read anew after the menu closes: an id past their present end fails here and at
  // the next test, giving nothing.
  if (picked >= kFirstOutputId && picked - kFirstOutputId < menu.OutputRows().size()) {
    return MenuCommand{MenuItem::Output, picked - kFirstOutputId};
  }
  if (picked == 0 || picked > static_cast<UINT>(kMenuItemCount)) return std::nullopt;
  return MenuCommand{static_cast<MenuItem>(picked - 1)};
}

}  // namespace sorami::win32
