// What the Windows mixer tests share: a window that collects the mixer's
// announcements, and the system's habit of calling back on threads of its own.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

#include "platform/win32/announcements.h"

namespace sorami::win32_test {

// The system calls back on threads of its own.
inline void OnAnotherThread(const std::function<void()>& call) {
  std::thread(call).join();
}

// A window of the test's thread that only collects what is posted to it.
class MessageWindow {
 public:
  MessageWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr)) {}
  ~MessageWindow() { DestroyWindow(window_); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND handle() const { return window_; }
  // Announcements to this window.
  Announcements* announcements() { return &announcements_; }
  // How many announcements are waiting; takes them off the queue.
  int TakeAnnouncements() {
    int taken = 0;
    MSG message;
    while (PeekMessageW(&message, window_, win32::kMixerChangedMessage, win32::kMixerChangedMessage,
                        PM_REMOVE)) {
      ++taken;
    }
    return taken;
  }

 private:
  HWND window_;
  Announcements announcements_{window_};
};

}  // namespace sorami::win32_test
