// The widget put together: the load and exit sequences, the context menu's
// commands, and the one door through which a shell reaches the core: input,
// poll ticks, the mixer's announcements and the exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/login_start.h"
#include "core/option_menu.h"
#include "core/ports.h"
#include "core/widget.h"
#include "mixer/master_mixer.h"
#include "settings/settings_file.h"

namespace sorami {

class WidgetApp {
 public:
  // `volumeRange`: the master volume's range, as the mixer's start found it.
  // KIND: the output's widget, or the microphone's.
  WidgetApp(MasterMixer& mixer, VolumeRange volumeRange, SettingsFile& settings,
            DesktopPort& desktop, PollTimer& pollTimer, FatalReporter& fatal,
            DeviceKind kind = DeviceKind::Output)
      : mixer_(mixer),
        settings_(settings),
        desktop_(desktop),
        menu_(desktop.KeepSystemVolumeCaption(), kind),
        widget_(mixer, volumeRange, menu_, pollTimer, fatal, kind) {}

  // Runs once the mixer's start found the master volume. False when it ended
  // in the fatal message.
  bool Load();

  // Input per element, as the shell's input router sends it.
  void BackgroundPress(MouseButton button);
  void BackgroundMove();
  void GlyphPress(MouseButton button);
  void KnobPress(MouseButton button, float y);
  // The pointer over the knob, with or without a button held.
  void KnobMove(float y) { widget_.KnobMove(y); }
  void KnobRelease() { widget_.KnobRelease(); }
  // A click on the mute box shown: 0 the empty box, 1 the ticked one.
  void MuteBoxClick(int index) { widget_.MuteBoxClick(index); }
  // A wheel notch or the middle button; taken only once the load is done.
  void Wheel(WheelStep step);
  void DoubleClick() { Exit(); }

  // The platform's repeating poll timer fired.
  void PollTick() { widget_.PollTick(); }
  // The mixer announced an outside change (the platform's notification).
  void MixerAnnounced();

  // The menu key or Shift+F10: the context menu, at the widget.
  void KeyboardMenu();
  void RunMenuCommand(MenuCommand command);

  // The system's start at login behind the menu's item; without one the item
  // stays unchecked and does nothing.
  void UseLoginStart(LoginStart& loginStart) { loginStart_ = &loginStart; }
  // The output's widget: the microphone's widget behind ﾏｲｸも表示する; without
  // one the item stays unchecked and does nothing.
  void UseMicrophoneWidget(MicrophoneWidget& microphone) { microphone_ = &microphone; }
  // Before the load: a first start (no place stored yet) stands beside the
  // widget at OTHER (its top left) instead of at the screen's centre.
  void PlaceBesideAtFirstStart(PixelPoint other) { beside_ = other; }

  // The hover tip's text: the output's name, its volume in percent, its mute;
  // an input's adds the programs recording from it.
  std::string HoverText() const;

  // The widget closes, for any reason (a double-click, the menu, the window
  // closed, the session's end): the exit sequence, once; it ends the process.
  // Before the load is done it saves nothing.
  void Exit();

  // What the window draws and hit-tests.
  const DisplayModel& display() const { return widget_.display(); }
  std::uint64_t displayRevision() const { return widget_.displayRevision(); }
  const Widget& widget() const { return widget_; }
  const OptionMenu& menu() const { return menu_; }

 private:
  void RestoreFromSettings();
  bool RestoreVolume();
  void CentreOnScreen();
  void PlaceBeside(PixelPoint other);
  void PopupMenu(bool atWidget = false);
  // The outputs submenu: filled from what the system announced, and a row chosen.
  OutputChoice* Outputs();
  void ShowOutputs();
  void ChooseOutput(std::size_t row);
  void WritePosition();
  // The exit's mute and writes; false when it ended in the fatal message.
  bool SaveOnExit();
  void Write(std::string_view key, std::string_view value);
  std::string Read(std::string_view key);

  MasterMixer& mixer_;
  SettingsFile& settings_;
  DesktopPort& desktop_;
  OptionMenu menu_;
  Widget widget_;
  LoginStart* loginStart_ = nullptr;
  MicrophoneWidget* microphone_ = nullptr;
  std::optional<PixelPoint> beside_;
  bool loaded_ = false;
  bool exiting_ = false;
};

}  // namespace sorami
