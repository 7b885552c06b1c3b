/*
 * Holds the menu as one constant table and derives the input widget's table from it at compile
 * time. MenuTree picks the table by device kind, while Caption supplies the texts that depend on
 * the platform, the snapshot or the kind. The device rows are not in the tables; SetOutputs
 * replaces them as a whole.
 */
#include "core/option_menu.h"

#include <utility>

namespace sorami {

namespace {

// Rows stand in the order of the MenuItem values, since Caption uses the item as index; a new item
// needs its row at the same place. Rows ending in 1 belong to the submenu above them.
constexpr MenuEntry kTree[] = {
    {MenuItem::StartupVolumeMenu, "起動時のﾎﾞﾘｭｰﾑ設定", MenuKind::Submenu, 0},
    {MenuItem::KeepSystemVolume, "", MenuKind::CheckItem, 1},  // the platform's caption
    {MenuItem::RestoreVolume, kSnapshotCaptionStem, MenuKind::CheckItem, 1},
    {MenuItem::KnobSizeMenu, "ツマミの大きさ", MenuKind::Submenu, 0},
    {MenuItem::SmallKnob, "小", MenuKind::CheckItem, 1},
    {MenuItem::LargeKnob, "大", MenuKind::CheckItem, 1},
    {MenuItem::HoverFocus, "ｶｰｿﾙが来たら調節可能にする", MenuKind::CheckItem, 0},
    {MenuItem::MuteOnExit, "終了時にﾐｭｰﾄにする", MenuKind::CheckItem, 0},
    {MenuItem::OutputMenu, "出力先", MenuKind::Submenu, 0},
    {MenuItem::Output, "", MenuKind::OutputRows, 1},
    {MenuItem::StartAtLogin, "ログオン時に起動", MenuKind::CheckItem, 0},
    {MenuItem::ShowMicrophone, "ﾏｲｸも表示する", MenuKind::CheckItem, 0},
    {MenuItem::SeparatorAboveAbout, "-", MenuKind::Separator, 0},
    {MenuItem::About, "バージョン情報", MenuKind::Command, 0},
    {MenuItem::SeparatorAboveExit, "-", MenuKind::Separator, 0},
    {MenuItem::Exit, "終了", MenuKind::Command, 0},
};
static_assert(std::size(kTree) == kMenuItemCount);
// Caption() indexes the table by item.
static_assert([] {
  // A row out of place stops the build here instead of showing another item's caption.
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (static_cast<int>(kTree[i].item) != i) return false;
  }
  return true;
}());

// The same tree without the item that opens the microphone's widget; its
// inputs submenu takes its caption from OptionMenu::Caption.
constexpr auto kInputTree = [] {
  // One entry shorter because exactly one item is skipped. The rows after it move up by one, so
  // this table must not be indexed by item.
  std::array<MenuEntry, kMenuItemCount - 1> tree{};
  std::size_t next = 0;
  for (const MenuEntry& entry : kTree) {
    if (entry.item == MenuItem::ShowMicrophone) continue;
    tree[next] = entry;
    if (entry.item == MenuItem::OutputMenu) tree[next].caption = kInputMenuCaption;
    ++next;
  }
  return tree;
}();

}  // namespace

std::span<const MenuEntry> MenuTree(DeviceKind kind) {
  // Both tables have static storage, so the returned span stays valid for the whole run.
  if (kind == DeviceKind::Input) return kInputTree;
  return kTree;
}

std::string_view OptionMenu::Caption(MenuItem item) const {
  if (item == MenuItem::KeepSystemVolume) return keepSystemVolumeCaption_;
  if (item == MenuItem::OutputMenu && kind_ == DeviceKind::Input) return kInputMenuCaption;
  if (item == MenuItem::RestoreVolume) return snapshotCaption_;
  return kTree[Index(item)].caption;
}

void OptionMenu::SetOutputs(std::vector<OutputRow> rows) {
  outputRows_ = std::move(rows);
  // Tests the member, since rows has been moved from. An empty list becomes a single row that says
  // so, which keeps the submenu from being blank.
  if (outputRows_.empty())
    outputRows_.push_back(
        {std::string(kind_ == DeviceKind::Input ? kNoInputsCaption : kNoOutputsCaption),
         false,
         false,
         {}});
}

}  // namespace sorami
