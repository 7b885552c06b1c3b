// The narrow seams between the portable widget logic and a platform layer.
// Everything here says what the core needs; nothing names a platform call.
#pragma once

#include <optional>
#include <string_view>

#include "core/option_menu.h"

namespace sorami {

// The poll timer: a 500 ms poll timer that repeats until it is stopped. Start always
// begins a full new period; a tick begins the next one as it fires.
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

// The desktop around the widget window: its place on the screen, the system
// moves and menus it needs, and the end of the process.
class DesktopPort {
 public:
  virtual ~DesktopPort() = default;
  // The display's own factor: 15 at 96 dots per inch.
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  virtual int ScreenWidthPixels() const = 0;
  // The full-screen client height plus a caption's height.
  virtual int WorkAreaHeightPixels() const = 0;
  // The widget window's width and height on the screen: more than the face's
  // 32 where the face is drawn enlarged.
  virtual int WindowSizePixels() const { return 32; }
  virtual PixelPoint WindowPosition() const = 0;
  virtual void PlaceWindow(PixelPoint topLeft) = 0;
  // Shows the widget and puts it above all windows that are not top-most.
  virtual void ShowTopmost() = 0;
  // A system move that follows the pointer until the left button is released.
  virtual void DragWindow() = 0;
  // Makes the widget the foreground window even from a background process.
  virtual void ForceForeground() = 0;
  // Pops the menu up at the pointer and returns what was picked, if anything.
  virtual std::optional<MenuCommand> PopupMenu(const OptionMenu& menu) = 0;
  virtual void ShowAboutBoxModal() = 0;
  virtual void CloseAboutBox() = 0;
  // Ends the process at once; a real platform does not return.
  virtual void EndProcess() = 0;
};

}  // namespace sorami
