// The context menu of the hidden menu owner: its tree, captions and check
// marks. The check marks are the option store; nothing else holds the options.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/mixer_driver.h"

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
  OutputMenu,      // the desktop's outputs (the microphone's: its inputs), the default checked:
  Output,          //   one row per output, filled in as the menu opens
  StartAtLogin,    // the system starts this executable when the user logs in
  ShowMicrophone,  // the output's widget only: the microphone's widget runs beside it
  SeparatorAboveAbout,
  About,
  SeparatorAboveExit,
  Exit,
};
inline constexpr int kMenuItemCount = 16;

// OutputRows: where the rows of OptionMenu::OutputRows() go.
enum class MenuKind { Submenu, CheckItem, Command, Separator, OutputRows };

struct MenuEntry {
  MenuItem item;
  std::string_view caption;  // UTF-8
  MenuKind kind;
  int depth;  // 0 under the popup root, 1 inside the submenu above it
};

// In popup order; a depth-1 entry belongs to the nearest submenu before it.
// The microphone's menu names its inputs and has no item for itself.
std::span<const MenuEntry> MenuTree(DeviceKind kind = DeviceKind::Output);

inline constexpr std::string_view kSnapshotCaptionStem = "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効";
inline constexpr std::string_view kNoOutputsCaption = "(出力先がありません)";
inline constexpr std::string_view kInputMenuCaption = "入力元";
inline constexpr std::string_view kNoInputsCaption = "(入力元がありません)";

// What a pick in the popup asks for: an item, and for MenuItem::Output which
// of the rows.
struct MenuCommand {
  MenuCommand(MenuItem picked, std::size_t row = 0) : item(picked), outputRow(row) {}
  MenuItem item;
  std::size_t outputRow;
  bool operator==(const MenuCommand&) const = default;
};

// One row of the outputs submenu, as the popup shows it.
struct OutputRow {
  std::string caption;  // UTF-8, shortened; shells only escape their own marks
  bool checked = false;
  bool enabled = false;
  std::string id;  // the system's id of the output; empty for the row that says there is none
  bool operator==(const OutputRow&) const = default;
};

class OptionMenu {
 public:
  // The platform names the system whose volume KeepSystemVolume keeps.
  explicit OptionMenu(std::string_view keepSystemVolumeCaption,
                      DeviceKind kind = DeviceKind::Output)
      : kind_(kind), keepSystemVolumeCaption_(keepSystemVolumeCaption) {}

  DeviceKind kind() const { return kind_; }
  std::span<const MenuEntry> Tree() const { return MenuTree(kind_); }

  bool Checked(MenuItem item) const { return checked_[Index(item)]; }
  void SetChecked(MenuItem item, bool checked) { checked_[Index(item)] = checked; }
  void Toggle(MenuItem item) { SetChecked(item, !Checked(item)); }

  // The caption the popup shows for an item; only RestoreVolume's ever changes.
  std::string_view Caption(MenuItem item) const;
  void SetSnapshotCaption(std::string caption) { snapshotCaption_ = std::move(caption); }

  // The outputs as the menu opens, in the system's order. Without any, one
  // disabled row says so.
  void SetOutputs(std::vector<OutputRow> rows);
  std::span<const OutputRow> OutputRows() const { return outputRows_; }
  // The id behind a row; empty for a row past the end or the one that says there is none.
  std::string_view OutputId(std::size_t row) const {
    return row < outputRows_.size() ? std::string_view(outputRows_[row].id) : std::string_view();
  }

  bool SmallKnob() const { return Checked(MenuItem::SmallKnob); }
  bool HoverActivation() const { return Checked(MenuItem::HoverFocus); }
  bool MuteOnExit() const { return Checked(MenuItem::MuteOnExit); }

 private:
  static int Index(MenuItem item) { return static_cast<int>(item); }
  DeviceKind kind_;
  std::array<bool, kMenuItemCount> checked_{};
  std::string keepSystemVolumeCaption_;
  std::string snapshotCaption_{kSnapshotCaptionStem};
  std::vector<OutputRow> outputRows_;
};

}  // namespace sorami
