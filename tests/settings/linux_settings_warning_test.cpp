// The Linux settings store says once, on standard error, when the settings
// cannot be saved, and names the file and the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/platform_settings.h"
#include "tests/settings/temp_dir.h"

namespace sorami {
namespace {

using ::sorami::testing::ReadBytes;
using ::sorami::testing::TempDir;
using ::sorami::testing::WriteBytes;

int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

// Eight keys written at exit, as the exit sequence does.
std::string WarningsOfAnExit(const std::string& path) {
  const auto store = MakePlatformProfileStore(path);
  ::testing::internal::CaptureStderr();
  for (const char* key : {"X", "Y", "BARSIZE", "VOLSTART", "VOLLEVEL", "VOLMUTE", "VOLMUTE_E"}) {
    EXPECT_FALSE(store->WriteString("Data", key, "ON")) << key;
  }
  return ::testing::internal::GetCapturedStderr();
}

TEST(LinuxSettingsWarning, ReadOnlyFileIsReportedOnce) {
  TempDir dir;
  const std::string path = dir.File("sorami.ini");
  WriteBytes(path, "[Data]\nX=1\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string warnings = WarningsOfAnExit(path);
  EXPECT_EQ(LineCount(warnings), 1) << warnings;
  EXPECT_NE(warnings.find(path), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("read-only"), std::string::npos) << warnings;
  EXPECT_EQ(ReadBytes(path), "[Data]\nX=1\n");
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0444u);
}

// A directory that cannot hold the file, even for root: its parent is a file.
TEST(LinuxSettingsWarning, UnwritableDirectoryIsReportedOnce) {
  TempDir dir;
  const std::string plain = dir.File("plain");
  WriteBytes(plain, "not a directory");
  const std::string path = plain + "/sorami/sorami.ini";
  const std::string warnings = WarningsOfAnExit(path);
  EXPECT_EQ(LineCount(warnings), 1) << warnings;
  EXPECT_NE(warnings.find(path), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("Not a directory"), std::string::npos) << warnings;
  EXPECT_EQ(ReadBytes(plain), "not a directory");
}

TEST(LinuxSettingsWarning, SavedSettingsSayNothing) {
  TempDir dir;
  const std::string path = dir.File("sorami/sorami.ini");
  const auto store = MakePlatformProfileStore(path);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(store->WriteString("Data", "X", "150"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace sorami
