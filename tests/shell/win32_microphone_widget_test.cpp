// The output widget's hold on the microphone's: found by its window's class,
// closed by a message to it; and the claim that keeps a second one from running.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "shell/win32/launch.h"
#include "shell/win32/microphone_widget.h"
#include "shell/win32/widget_window.h"

namespace sorami::win32 {
namespace {

bool PeekClose(HWND window) {
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    if (message.message == WM_CLOSE) return true;
  }
  return false;
}

TEST(MicrophoneWidget, IsFoundByTheMicrophoneWindowAndClosedByAMessageToIt) {
  MicrophoneProcess microphone;
  EXPECT_FALSE(microphone.Running());
  microphone.Close();  // none runs: nothing happens

  WidgetWindow output;
  ASSERT_TRUE(output.Create(GetModuleHandleW(nullptr), DeviceKind::Output));
  EXPECT_FALSE(microphone.Running()) << "the output's window is not the microphone's";
  WidgetWindow input;
  ASSERT_TRUE(input.Create(GetModuleHandleW(nullptr), DeviceKind::Input));
  EXPECT_TRUE(microphone.Running());

  wchar_t text[32];
  ASSERT_TRUE(GetClassNameW(input.handle(), text, 32));
  EXPECT_EQ(std::wstring(text), L"SoramiMicrophone");
  GetWindowTextW(input.handle(), text, 32);
  EXPECT_EQ(std::wstring(text), L"マイク");
  ASSERT_TRUE(GetClassNameW(output.handle(), text, 32));
  EXPECT_EQ(std::wstring(text), L"Form1");
  GetWindowTextW(output.handle(), text, 32);
  EXPECT_EQ(std::wstring(text), L"Form1");

  // Posted, as another process's window takes it: into the message queue.
  microphone.Close();
  EXPECT_TRUE(PeekClose(input.handle()));
  EXPECT_FALSE(PeekClose(output.handle()));
}

TEST(MicrophoneWidget, OneClaimAtATime) {
  std::optional<MicrophoneClaim> first(std::in_place);
  EXPECT_TRUE(first->Held());
  {
    const MicrophoneClaim second;
    EXPECT_FALSE(second.Held());
  }
  EXPECT_TRUE(first->Held());
  first.reset();
  const MicrophoneClaim again;
  EXPECT_TRUE(again.Held()) << "the claim outlived its holder";
}

TEST(MicrophoneWidget, StartsFromThisExecutableWithTheOptionForTheMicrophoneAlone) {
  wchar_t path[MAX_PATH];
  const std::wstring exe(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  EXPECT_EQ(LaunchCommand(DeviceKind::Output), L'"' + exe + L'"');
  EXPECT_EQ(LaunchCommand(DeviceKind::Input), L'"' + exe + L"\" --microphone");
}

}  // namespace
}  // namespace sorami::win32
