#include "core/option_menu.h"

namespace sorami {

namespace {

constexpr MenuEntry kTree[] = {
    {MenuItem::medit, "起動時のﾎﾞﾘｭｰﾑ設定", MenuKind::Submenu, 0},
    {MenuItem::h_v0, "起動時のWindowsの設定を有効", MenuKind::CheckItem, 1},
    {MenuItem::h_v1, kSnapshotCaptionStem, MenuKind::CheckItem, 1},
    {MenuItem::mTumami, "ツマミの大きさ", MenuKind::Submenu, 0},
    {MenuItem::mt0, "小", MenuKind::CheckItem, 1},
    {MenuItem::mt1, "大", MenuKind::CheckItem, 1},
    {MenuItem::mcc, "ｶｰｿﾙが来たら調節可能にする", MenuKind::CheckItem, 0},
    {MenuItem::mmt, "終了時にﾐｭｰﾄにする", MenuKind::CheckItem, 0},
    {MenuItem::sep002, "-", MenuKind::Separator, 0},
    {MenuItem::mver, "バージョン情報", MenuKind::Command, 0},
    {MenuItem::sep001, "-", MenuKind::Separator, 0},
    {MenuItem::mend, "終了", MenuKind::Command, 0},
};
static_assert(std::size(kTree) == kMenuItemCount);
// Caption() indexes the table by item.
static_assert([] {
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (static_cast<int>(kTree[i].item) != i) return false;
  }
  return true;
}());

}  // namespace

std::span<const MenuEntry> MenuTree() {
  return kTree;
}

std::string_view OptionMenu::Caption(MenuItem item) const {
  if (item == MenuItem::h_v1) return snapshotCaption_;
  return kTree[Index(item)].caption;
}

}  // namespace sorami
