// The two widgets' start at login in the user's Run key, each with its own
// value and its own Startup switch mark, as the system's registry holds them.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/win32/login_start.h"

namespace sorami::win32 {
namespace {

// Both keys are opened under HKEY_CURRENT_USER, so the tests read and write the live entries of
// the account that runs them, not a copy.
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApproved[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kOutput[] = L"Sorami";
constexpr wchar_t kMicrophone[] = L"Sorami Microphone";

std::wstring ThisExecutable() {
  wchar_t path[MAX_PATH];
  // GetModuleFileNameW returns the length without the terminator, and it has filled the buffer
  // before the constructor reads it. A failed call returns 0 and gives an empty string.
  return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

std::optional<std::wstring> RunValue(const wchar_t* name) {
  wchar_t value[1024];
  DWORD bytes = sizeof value;
  // The size goes in as bytes, not characters. RRF_RT_REG_SZ rejects a value of another type and
  // ensures a terminator, so the buffer can be read as a C string; a missing value and one too
  // long for the buffer both come back as nullopt.
  if (RegGetValueW(HKEY_CURRENT_USER, kRun, name, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

// ASSERT_EQ needs a function that returns void, and its failure leaves only this helper: the
// calling test goes on.
void SetRunValue(const wchar_t* name, const std::wstring& value) {
  // The byte count takes in the terminator, so an empty string is stored as 2 bytes.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRun, name, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::optional<std::vector<BYTE>> Mark(const wchar_t* name) {
  std::vector<BYTE> bytes(64);
  DWORD size = static_cast<DWORD>(bytes.size());
  if (RegGetValueW(HKEY_CURRENT_USER, kApproved, name, RRF_RT_REG_BINARY, nullptr, bytes.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The call has replaced the capacity with the count of bytes read. Without the cut, a 12-byte
  // mark would carry 52 trailing zeros and never equal the expected vector.
  bytes.resize(size);
  return bytes;
}

void SetMark(const wchar_t* name, std::vector<BYTE> bytes) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kApproved, name, REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

class LoginStartsTest : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Runs on both sides of each test, so values left by an aborted run don't count. The results are
  // ignored because a value that isn't there is the usual case.
  static void Clear() {
    for (const wchar_t* name : {kOutput, kMicrophone}) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, name);
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kApproved, name);
    }
  }

  // Must stay declared before the two commands, which are built from it in declaration order.
  const std::wstring exe_ = ThisExecutable();
  const std::wstring outputCommand_ = L'"' + exe_ + L'"';
  const std::wstring microphoneCommand_ = L'"' + exe_ + L"\" --microphone";
  RunKeyLoginStart output_{DeviceKind::Output};
  RunKeyLoginStart microphone_{DeviceKind::Input};
};

TEST_F(LoginStartsTest, EachWidgetWritesAndRemovesOnlyItsOwnValue) {
  EXPECT_FALSE(output_.Enabled());
  EXPECT_FALSE(microphone_.Enabled());

  ASSERT_TRUE(microphone_.SetEnabled(true));
  EXPECT_EQ(RunValue(kMicrophone), microphoneCommand_);
  EXPECT_EQ(RunValue(kOutput), std::nullopt);
  EXPECT_TRUE(microphone_.Enabled());
  EXPECT_FALSE(output_.Enabled());

  ASSERT_TRUE(output_.SetEnabled(true));
  EXPECT_EQ(RunValue(kOutput), outputCommand_);
  EXPECT_EQ(RunValue(kMicrophone), microphoneCommand_);

  ASSERT_TRUE(microphone_.SetEnabled(false));
  EXPECT_EQ(RunValue(kMicrophone), std::nullopt);
  EXPECT_EQ(RunValue(kOutput), outputCommand_);
  EXPECT_TRUE(output_.Enabled());
  EXPECT_FALSE(microphone_.Enabled());

  // The same check with the roles swapped: now the output's value goes while the microphone's
  // stays.
  ASSERT_TRUE(microphone_.SetEnabled(true));
  ASSERT_TRUE(output_.SetEnabled(false));
  EXPECT_EQ(RunValue(kOutput), std::nullopt);
  EXPECT_EQ(RunValue(kMicrophone), microphoneCommand_);
}

// A value is a widget's own only where it starts that very widget: this
// executable (its path without case), then that widget's option exactly as
// the program reads it.
TEST_F(LoginStartsTest, AValueIsTheWidgetsOwnOnlyWhereItStartsThatWidget) {
  std::wstring upper = exe_;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  struct Row {
    std::wstring value;
    bool output;
    bool microphone;
  };
  const Row rows[] = {
      {outputCommand_, true, false},
      {exe_, true, false},
      {L'"' + upper + L'"', true, false},
      {microphoneCommand_, false, true},
      {exe_ + L" --microphone", false, true},
      {L'"' + upper + L"\" --microphone", false, true},
      // The program reads its option by its exact letters.
      {L'"' + exe_ + L"\" --MICROPHONE", false, false},
      {L'"' + exe_ + L"\" --microphon", false, false},
      {L'"' + exe_ + L"\"--microphone", false, false},
      {L'"' + exe_ + L" --microphone", false, false},
      {exe_ + L"\" --microphone", false, false},
      {L"\"C:\\other\\sorami.exe\" --microphone", false, false},
      {L"", false, false},
  };
  for (const Row& row : rows) {
    // Both names get the same text, so a row's two answers can differ only by the widget that
    // reads it. SetUp has removed the marks, so none is left to affect the result.
    for (const wchar_t* name : {kOutput, kMicrophone}) SetRunValue(name, row.value);
    EXPECT_EQ(output_.Enabled(), row.output) << testing::PrintToString(row.value);
    EXPECT_EQ(microphone_.Enabled(), row.microphone) << testing::PrintToString(row.value);
  }
}

// Task Manager's Startup switch marks each entry by its value's name.
TEST_F(LoginStartsTest, EachWidgetFollowsAndTurnsOnOnlyItsOwnStartupSwitch) {
  const std::vector<BYTE> off = {0x03, 0, 0, 0, 0x17, 0x79, 0xBD, 0x01, 0x17, 0xD9, 0xD1, 0x01};
  const std::vector<BYTE> on = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(output_.SetEnabled(true));
  ASSERT_TRUE(microphone_.SetEnabled(true));
  // Set after SetEnabled(true), which turns an off mark on again, as the next step shows.
  SetMark(kMicrophone, off);
  EXPECT_FALSE(microphone_.Enabled());
  EXPECT_TRUE(output_.Enabled());

  // Gives the output a mark that turning the microphone on could wrongly change; it must still be
  // off afterwards.
  SetMark(kOutput, off);
  ASSERT_TRUE(microphone_.SetEnabled(true));
  EXPECT_EQ(Mark(kMicrophone), on);
  EXPECT_TRUE(microphone_.Enabled());
  EXPECT_EQ(Mark(kOutput), off);
  EXPECT_FALSE(output_.Enabled());

  // The output's Run value is still there from the start, so the mark is what this call has to
  // change.
  ASSERT_TRUE(output_.SetEnabled(true));
  EXPECT_EQ(Mark(kOutput), on);
  ASSERT_TRUE(microphone_.SetEnabled(false));
  EXPECT_EQ(Mark(kMicrophone), on);  // the user's switch is left as it is
  EXPECT_TRUE(output_.Enabled());
}

}  // namespace
}  // namespace sorami::win32
