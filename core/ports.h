// The narrow seams between the portable widget logic and a platform layer.
// Everything here says what the core needs; nothing names a platform call.
#pragma once

#include <optional>
#include <string_view>

#include "core/option_menu.h"

namespace sorami {

// The platform's timer that drives the poll: it ticks every 500 ms until it is
// stopped. Start always begins a full new period; a tick begins the next one
// as it fires.
class PollTimer {
 public:
  virtual ~PollTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

// The modal error box ("エラー", error icon, OK) after which the process ends.
// Texts are UTF-8. A real platform never returns from Fatal; the core returns
// at once after calling it anyway, so test doubles may simply record it.
class FatalReporter {
 public:
  virtual ~FatalReporter() = default;
  virtual void Fatal(std::string_view message) = 0;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The desktop around the widget window: its place on the screen, the moves,
// focus and menus it needs, and the end of the process.
class DesktopPort {
 public:
  virtual ~DesktopPort() = default;
  // Twips per pixel at the desktop's logical resolution: 15 at 96 dots per
  // inch. Stored positions are in twips.
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  // The first start centres the widget across the screen's width and within
  // the height of its work area (what the desktop's own panels leave).
  virtual int ScreenWidthPixels() const = 0;
  virtual int WorkAreaHeightPixels() const = 0;
  // The widget window's width and height on the screen: more than the face's
  // 32 where the face is drawn enlarged.
  virtual int WindowSizePixels() const { return 32; }
  virtual PixelPoint WindowPosition() const = 0;
  virtual void PlaceWindow(PixelPoint topLeft) = 0;
  // Shows the widget and keeps it above the other windows.
  virtual void ShowAboveOthers() = 0;
  // The window follows the pointer, as in the desktop's own window move,
  // until the left button is released.
  virtual void MoveWithPointer() = 0;
  // Gives the widget the input focus, so that the wheel reaches it, even
  // while another program's window has it.
  virtual void TakeFocus() = 0;
  // The caption of the menu item that keeps the system's own volume at the
  // start: it names the system as its users know it.
  virtual std::string_view KeepSystemVolumeCaption() const = 0;
  // Pops the menu up at the pointer and returns what was picked, if anything.
  virtual std::optional<MenuCommand> PopupMenu(const OptionMenu& menu) = 0;
  // The same menu opened from the keyboard: at the widget, wherever the pointer is.
  virtual std::optional<MenuCommand> PopupMenuAtWidget(const OptionMenu& menu) {
    return PopupMenu(menu);
  }
  virtual void ShowAboutBoxModal() = 0;
  virtual void CloseAboutBox() = 0;
  // Ends the process at once; a real platform does not return.
  virtual void EndProcess() = 0;
};

// The microphone's widget, as the output's widget opens and closes it: the
// same program started for the default input, as a process of its own with
// its own settings file, so either can run, crash or exit without the other.
class MicrophoneWidget {
 public:
  virtual ~MicrophoneWidget() = default;
  // True while one runs on this desktop, whoever started it.
  virtual bool Running() = 0;
  // Starts one unless one runs; on its first start it stands beside the
  // widget whose window is at BESIDE (its top left, in pixels). False when it
  // could not be started.
  virtual bool Open(PixelPoint beside) = 0;
  // Asks the one that runs to close as its own exit does: it saves its settings.
  virtual void Close() = 0;
};

}  // namespace sorami
