// The widget put together: the load and exit sequences, the input that is not
// the control loop's own, and the context menu's commands.
#pragma once

#include <string_view>

#include "core/option_menu.h"
#include "core/ports.h"
#include "core/widget.h"
#include "mixer/master_mixer.h"
#include "settings/settings_file.h"

namespace sorami {

class WidgetApp {
 public:
  WidgetApp(MasterMixer& mixer, SettingsFile& settings, DesktopPort& desktop, PollTimer& pollTimer,
            FatalReporter& fatal)
      : mixer_(mixer),
        settings_(settings),
        desktop_(desktop),
        widget_(mixer, menu_, pollTimer, fatal) {}

  // Runs once the mixer is open and the slot holds the master volume control.
  // False when it ended in the fatal message.
  bool Load();

  // Input per element, as the shell's input router sends it.
  void BackgroundPress(MouseButton button);
  void BackgroundMove();
  void GlyphPress(MouseButton button);
  void KnobPress(MouseButton button, float y);
  // A wheel notch or the middle button; taken only once the load is done.
  void Wheel(WheelStep step);
  void DoubleClick() { Exit(); }
  // The mixer announced an outside change (the platform's notification).
  void MixerAnnounced();

  void RunMenuCommand(MenuCommand command);

  // The widget closes, for any reason (a double-click, the menu, the window
  // closed, the session's end): the exit sequence, once; it ends the process.
  // Before the load is done it saves nothing.
  void Exit();

  Widget& widget() { return widget_; }
  const OptionMenu& menu() const { return menu_; }

 private:
  void RestoreFromSettings();
  bool RestoreVolume();
  void CentreOnScreen();
  void PopupMenu();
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
  bool loaded_ = false;
  bool exiting_ = false;
};

}  // namespace sorami
