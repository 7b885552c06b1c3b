// The fatal message box: "エラー", the error icon and OK, then the end of the process.
#pragma once

#include <windows.h>

#include <string_view>

#include "core/ports.h"

namespace sorami::win32 {

class WidgetWindow;

class FatalBox final : public FatalReporter {
 public:
  // From here on the box belongs to the widget: above it, with its poll stopped.
  void Over(WidgetWindow& window) { window_ = &window; }
  // Shows one box and ends the process. A second failure while the box is
  // open (a poll or an announcement run by the box's own message loop) adds none.
  void Fatal(std::string_view message) override;

 private:
  WidgetWindow* window_ = nullptr;
  bool shown_ = false;
};

}  // namespace sorami::win32
