#include "core/widget_app.h"

#include <cmath>
#include <string>

#include "core/hover_text.h"
#include "core/twips.h"

namespace sorami {

namespace {

constexpr std::string_view OnOff(bool on) {
  return on ? "ON" : "OFF";
}

// A stored level as a whole level on the track: text that is no number, a
// fraction or a value past either end must not write an out-of-range volume.
float StoredLevel(std::string_view text) {
  const double number = LeadingNumber(text);
  if (!std::isfinite(number)) return number > 0 ? 20.0f : 0.0f;
  const double whole = std::trunc(number);
  if (whole < 0) return 0;
  if (whole > 20) return 20;
  return static_cast<float>(whole);
}

}  // namespace

std::string WidgetApp::Read(std::string_view key) {
  return settings_.ReadSetting(kSettingsSection, key);
}

void WidgetApp::Write(std::string_view key, std::string_view value) {
  settings_.WriteSetting(kSettingsSection, key, value);
}

bool WidgetApp::Load() {
  const SettingsFile::ReadHold hold = settings_.HoldReads();
  if (!widget_.RefreshFromMixer()) return false;

  if (!Read("X").empty()) {
    RestoreFromSettings();
    if (menu_.Checked(MenuItem::RestoreVolume) && !RestoreVolume()) return false;
  } else if (beside_) {
    PlaceBeside(*beside_);
  } else {
    CentreOnScreen();
  }

  desktop_.ShowAboveOthers();
  widget_.StartPolling();
  widget_.EnterRunning();
  loaded_ = true;  // the wheel is answered from here on
  return true;
}

void WidgetApp::RestoreFromSettings() {
  desktop_.PlaceWindow({TwipsToPixels(LeadingNumber(Read("X")), desktop_.TwipsPerPixelX()),
                        TwipsToPixels(LeadingNumber(Read("Y")), desktop_.TwipsPerPixelY())});

  const bool large = Read("BARSIZE") == "Large";
  menu_.SetChecked(MenuItem::SmallKnob, !large);
  menu_.SetChecked(MenuItem::LargeKnob, large);

  const bool restoreVolume = Read("VOLSTART") == "ON";
  menu_.SetChecked(MenuItem::KeepSystemVolume, !restoreVolume);
  menu_.SetChecked(MenuItem::RestoreVolume, restoreVolume);

  // Every restore applies these two, so an option the user set stays set
  // whatever the startup volume choice.
  if (Read("VOLMUTE_E") == "ON") menu_.SetChecked(MenuItem::MuteOnExit, true);
  if (Read("ACTIVE_W") == "ON") menu_.SetChecked(MenuItem::HoverFocus, true);
}

bool WidgetApp::RestoreVolume() {
  const float level = StoredLevel(Read("VOLLEVEL"));
  const bool muted = Read("VOLMUTE") == "ON";
  if (!widget_.Restore(level, muted)) return false;
  menu_.SetSnapshotCaption(std::string(kSnapshotCaptionStem) + "(" + NumberText(level) +
                           (muted ? ":MUTE)" : ")"));
  return true;
}

void WidgetApp::CentreOnScreen() {
  const double tppX = desktop_.TwipsPerPixelX();
  const double tppY = desktop_.TwipsPerPixelY();
  const double screenWidth = desktop_.ScreenWidthPixels() * tppX;
  const double workAreaHeight = WholeTwips(desktop_.WorkAreaHeightPixels(), tppY);
  const int windowSize = desktop_.WindowSizePixels();
  const double left = (screenWidth - windowSize * tppX) / 2;
  const double top = (workAreaHeight - windowSize * tppY) / 2;
  desktop_.PlaceWindow({TwipsToPixels(left, tppX), TwipsToPixels(top, tppY)});
}

// To the right of the other widget, or to its left where the screen ends. A
// monitor left of the main one has negative places: those are kept as they are.
void WidgetApp::PlaceBeside(PixelPoint other) {
  const int size = desktop_.WindowSizePixels();
  int left = other.x + size;
  if (left + size > desktop_.ScreenWidthPixels() && other.x - size >= 0) left = other.x - size;
  desktop_.PlaceWindow({left, other.y});
}

void WidgetApp::BackgroundPress(MouseButton button) {
  widget_.StopPolling();
  if (button == MouseButton::Left) {
    desktop_.MoveWithPointer();
  } else if (button == MouseButton::Right) {
    PopupMenu();
  }
  if (!exiting_) widget_.RestartPollingAfterInput();
}

void WidgetApp::BackgroundMove() {
  if (menu_.HoverActivation()) desktop_.TakeFocus();
}

void WidgetApp::GlyphPress(MouseButton button) {
  if (button == MouseButton::Left) {
    BackgroundPress(button);  // no poll during its move either
  } else if (button == MouseButton::Right) {
    PopupMenu();  // under this menu, and the about box it opens, the poll runs on
  }
}

void WidgetApp::KnobPress(MouseButton button, float y) {
  widget_.KnobPress(button, y);
  if (button == MouseButton::Right) PopupMenu();
}

void WidgetApp::Wheel(WheelStep step) {
  if (loaded_ && !exiting_) widget_.Wheel(step);
}

void WidgetApp::PopupMenu(bool atWidget) {
  // Set elsewhere too (the desktop's own settings, a file removed by hand):
  // the check mark is what the system says now.
  menu_.SetChecked(MenuItem::StartAtLogin, loginStart_ != nullptr && loginStart_->Enabled());
  menu_.SetChecked(MenuItem::ShowMicrophone, microphone_ != nullptr && microphone_->Running());
  ShowOutputs();
  const std::optional<MenuCommand> picked =
      atWidget ? desktop_.PopupMenuAtWidget(menu_) : desktop_.PopupMenu(menu_);
  if (picked) RunMenuCommand(*picked);
}

void WidgetApp::KeyboardMenu() {
  if (loaded_ && !exiting_) PopupMenu(/*atWidget=*/true);
}

void WidgetApp::WritePosition() {
  const PixelPoint position = desktop_.WindowPosition();
  Write("X", NumberText(PixelsToTwips(position.x, desktop_.TwipsPerPixelX())));
  Write("Y", NumberText(PixelsToTwips(position.y, desktop_.TwipsPerPixelY())));
}

bool WidgetApp::SaveOnExit() {
  if (menu_.MuteOnExit()) {
    // With the sound server gone there is nothing to mute, but the settings
    // must still be saved.
    if (!widget_.MuteForExit()) return false;
    Write("VOLMUTE", "ON");
  }
  Write("VOLMUTE_E", OnOff(menu_.MuteOnExit()));
  Write("ACTIVE_W", OnOff(menu_.HoverActivation()));
  Write("BARSIZE", menu_.SmallKnob() ? "Small" : "Large");
  WritePosition();
  return true;
}

void WidgetApp::Exit() {
  if (exiting_) return;  // a close asked for while the exit runs does not start it again
  exiting_ = true;
  widget_.StopPolling();

  // A close before the load is done (one that the load's fatal box lets in:
  // another program's, the session's end, a signal) finds the options and the
  // place still unread or half restored; saving them would erase the file's.
  if (loaded_ && !SaveOnExit()) return;
  mixer_.Close();

  desktop_.CloseAboutBox();  // the program's other window goes with it
  desktop_.EndProcess();
}

std::string WidgetApp::HoverText() const {
  const VolumeRange range = widget_.volumeRange();
  const int percent = VolumePercent(widget_.volume(), range.min, range.max);
  if (menu_.kind() == DeviceKind::Input) {
    return InputHoverText(mixer_.OutputName(), percent, widget_.muted(),
                          mixer_.RecordingPrograms());
  }
  return sorami::HoverText(mixer_.OutputName(), percent, widget_.muted());
}

}  // namespace sorami
