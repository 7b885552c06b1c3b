#include "shell/win32/fatal_box.h"

#include "platform/win32/text.h"
#include "shell/win32/handles.h"
#include "shell/win32/widget_window.h"
#include "shell/win32/window_behaviours.h"

namespace sorami::win32 {

void FatalBox::Fatal(std::string_view message) {
  if (shown_) return;
  shown_ = true;
  // A failure inside a move ends it: the setting the move changed comes back
  // before the box, however the process then ends.
  RestoreDragSetting();
  HWND owner = nullptr;
  if (window_ && window_->handle()) {
    // The poll timer ends before the box's loop could run another tick.
    window_->Stop();
    owner = window_->handle();
  }
  // Owned by the top-most widget, which it disables meanwhile, and in front:
  // a box behind the foreground window would leave the widget looking alive.
  MessageBoxW(owner, Wide(message).c_str(), L"エラー",
              MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  ExitProcess(1);
}

}  // namespace sorami::win32
