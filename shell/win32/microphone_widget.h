// The microphone's widget as a process of its own: this executable started
// with the launch option, known on the desktop by its window's class.
#pragma once

#include <windows.h>

#include "core/ports.h"
#include "shell/win32/handles.h"

namespace sorami::win32 {

// The class of the microphone widget's window; the output's is "Form1".
inline constexpr wchar_t kMicrophoneWindowClass[] = L"SoramiMicrophone";
inline constexpr wchar_t kMicrophoneWindowTitle[] = L"マイク";

// The output widget's hold on the microphone's, whoever started that one.
class MicrophoneProcess final : public MicrophoneWidget {
 public:
  bool Running() override;
  // A new process of this executable with the option; the place goes in its
  // environment, so its command line stays the one its login entry holds.
  bool Open(PixelPoint beside) override;
  // WM_CLOSE, which the widget answers as any close: with its exit.
  void Close() override;
};

// Held by a microphone widget from before its mixer starts to its end, so
// that two started at once (two quick picks, a login entry and a pick) never
// both run: the second one finds it held.
class MicrophoneClaim {
 public:
  MicrophoneClaim();
  // False when another microphone widget of this session holds it.
  bool Held() const { return held_; }

 private:
  KernelObject mutex_;
  bool held_ = false;
};

}  // namespace sorami::win32
