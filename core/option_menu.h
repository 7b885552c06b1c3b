// The context menu of the hidden menu owner: its tree, captions and check
// marks. The check marks are the option store; nothing else holds the options.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace sorami {

// In popup order.
enum class MenuItem {
  StartupVolumeMenu,  // the volume at the start:
  KeepSystemVolume,   //   the system's, as it is
  RestoreVolume,      //   the level and mute state of the last snapshot
  KnobSizeMenu,       // the knob's size:
  SmallKnob,
  LargeKnob,
  HoverFocus,  // the pointer resting on the widget gives it the focus, so the wheel reaches it
  MuteOnExit,
  SeparatorAboveAbout,
  About,
  SeparatorAboveExit,
  Exit,
};
inline constexpr int kMenuItemCount = 12;

enum class MenuKind { Submenu, CheckItem, Command, Separator };

struct MenuEntry {
  MenuItem item;
  std::string_view caption;  // UTF-8
  MenuKind kind;
  int depth;  // 0 under the popup root, 1 inside the submenu above it
};

// In popup order; a depth-1 entry belongs to the nearest submenu before it.
std::span<const MenuEntry> MenuTree();

inline constexpr std::string_view kSnapshotCaptionStem = "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効";

class OptionMenu {
 public:
  // The platform names the system whose volume KeepSystemVolume keeps.
  explicit OptionMenu(std::string_view keepSystemVolumeCaption)
      : keepSystemVolumeCaption_(keepSystemVolumeCaption) {}

  bool Checked(MenuItem item) const { return checked_[Index(item)]; }
  void SetChecked(MenuItem item, bool checked) { checked_[Index(item)] = checked; }
  void Toggle(MenuItem item) { SetChecked(item, !Checked(item)); }

  // The caption the popup shows for an item; only RestoreVolume's ever changes.
  std::string_view Caption(MenuItem item) const;
  void SetSnapshotCaption(std::string caption) { snapshotCaption_ = std::move(caption); }

  bool SmallKnob() const { return Checked(MenuItem::SmallKnob); }
  bool HoverActivation() const { return Checked(MenuItem::HoverFocus); }
  bool MuteOnExit() const { return Checked(MenuItem::MuteOnExit); }

 private:
  static int Index(MenuItem item) { return static_cast<int>(item); }
  std::array<bool, kMenuItemCount> checked_{};
  std::string keepSystemVolumeCaption_;
  std::string snapshotCaption_{kSnapshotCaptionStem};
};

}  // namespace sorami
