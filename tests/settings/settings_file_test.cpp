/*
 * Checks how settings text is cleaned up, where the settings file is placed, and how numbers
 * become text and come back. Most tests run a table of cases through a free function and compare
 * the result exactly. The two that need a misbehaving store pass a scripted ProfileStore to
 * SettingsFile, then read from it what it was asked for. The last test follows the whole route on
 * disk, from a path to a platform store, through SettingsFile, to the bytes in the file.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "settings/platform_settings.h"
#include "tests/settings/temp_dir.h"

namespace sorami {
namespace {

// Fills the buffer it is given with scripted bytes, as a store that misbehaves could.
struct ScriptedStore final : ProfileStore {
  std::string fill;
  std::size_t bufferSize = 0;
  std::string section, key, value;
  bool writeResult = true;

  // Copies at most what fits in the span and returns that count. It adds no NUL of its own, so a
  // row that wants one must carry it in fill.
  std::size_t GetString(std::string_view s, std::string_view k, std::span<char> buffer) override {
    section = s;
    key = k;
    bufferSize = buffer.size();
    const std::size_t n = std::min(fill.size(), buffer.size());
    std::copy_n(fill.data(), n, buffer.data());
    return n;
  }
  bool WriteString(std::string_view s, std::string_view k, std::string_view v) override {
    section = s;
    key = k;
    value = v;
    return writeResult;
  }
};

TEST(ReadSetting, TakesTextBeforeTheFirstNulTrimmed) {
  struct Row {
    std::string fill, expected;
  };
  // The explicit lengths matter: built from a plain literal, a std::string would stop at the first
  // NUL and drop the bytes under test. The last two rows sit on the limit of the 511-byte buffer:
  // 511 bytes without a NUL read as empty, while 510 bytes and a NUL are the longest value that
  // comes through whole.
  const Row rows[] = {
      {std::string("150\0", 4), "150"},
      {std::string("  a b  \0", 8), "a b"},
      {std::string("\t x \t\0", 6), "x"},
      {std::string("ab\0cd\0", 6), "ab"},
      {std::string("\0junk", 5), ""},
      {std::string(511, 'x'), ""},  // no NUL at all: nothing trustworthy
      {std::string(510, 'v') + std::string(1, '\0'), std::string(510, 'v')},
  };
  for (const Row& row : rows) {
    ScriptedStore store;
    store.fill = row.fill;
    SettingsFile file(store);
    EXPECT_EQ(file.ReadSetting("Data", "X"), row.expected);
    EXPECT_EQ(store.bufferSize, 511u);
    EXPECT_EQ(store.section, "Data");
    EXPECT_EQ(store.key, "X");
  }
}

TEST(WriteSetting, PassesEverythingAndIgnoresFailure) {
  ScriptedStore store;
  store.writeResult = false;
  // SettingsFile works on the store it is given, not on a copy, so the strings recorded here can
  // be checked after the temporary is gone. The false result must not keep the call from returning
  // normally.
  SettingsFile(store).WriteSetting("Data", "BARSIZE", "Small");
  EXPECT_EQ(store.section, "Data");
  EXPECT_EQ(store.key, "BARSIZE");
  EXPECT_EQ(store.value, "Small");
}

TEST(SettingsPath, BesideTheExecutable) {
  struct Row {
    const char* exe;
    const char* ini;
  };
  // The extension is looked for after the last separator, which may be either slash. In
  // C:\v1.2\noext the dot belongs to a directory, so .ini is appended rather than put in place of
  // "2\noext".
  const Row rows[] = {
      {"D:\\Tools\\widget.exe", "D:\\Tools\\widget.ini"},
      {"C:\\widget.exe", "C:\\widget.ini"},  // a drive root keeps one backslash
      {"C:\\Program Files\\Sorami\\renamed.EXE", "C:\\Program Files\\Sorami\\renamed.ini"},
      {"C:\\v1.2\\my.widget.exe", "C:\\v1.2\\my.widget.ini"},
      {"C:\\v1.2\\noext", "C:\\v1.2\\noext.ini"},
      {"Z:/home/user/bin/sorami.exe", "Z:/home/user/bin/sorami.ini"},
      {"Z:\\home/user\\sorami.exe", "Z:\\home/user\\sorami.ini"},
      {"\\\\server\\share\\w.exe", "\\\\server\\share\\w.ini"},
  };
  for (const Row& row : rows) EXPECT_EQ(SettingsPathBeside(row.exe), row.ini) << row.exe;
}

TEST(SettingsPath, InTheUsersConfigDirectory) {
  struct Row {
    const char* exe;
    const char* xdg;
    const char* home;
    const char* ini;
  };
  // An absolute xdg directory wins, with or without a trailing slash. When it is null, empty or
  // relative, .config under home takes over, and without a home either, the result is an empty
  // path.
  const Row rows[] = {
      {"/usr/bin/sorami", "/home/u/.cfg", "/home/u", "/home/u/.cfg/sorami.ini"},
      {"/usr/bin/sorami", "/home/u/.cfg/", "/home/u", "/home/u/.cfg/sorami.ini"},
      {"/usr/bin/sorami", nullptr, "/home/u", "/home/u/.config/sorami.ini"},
      {"/usr/bin/sorami", "", "/home/u/", "/home/u/.config/sorami.ini"},
      {"/usr/bin/sorami", "relative/dir", "/home/u", "/home/u/.config/sorami.ini"},
      {"/opt/x/renamed.bin", "/c", nullptr, "/c/renamed.ini"},
      {"/opt/x.d/widget", "/c", nullptr, "/c/widget.ini"},
      {"/usr/bin/sorami", nullptr, "", ""},
      {"/usr/bin/sorami", nullptr, nullptr, ""},
  };
  for (const Row& row : rows) {
    // A null const char* must not be streamed, so the message spells it out as text.
    EXPECT_EQ(SettingsPathInConfigDir(row.exe, row.xdg, row.home), row.ini)
        << row.exe << " " << (row.xdg ? row.xdg : "(null)") << " "
        << (row.home ? row.home : "(null)");
  }
}

TEST(LeadingNumber, TakesTheLongestLeadingDecimalNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* text;
    double value;
  };
  // An exponent counts when digits follow it, so "2e+" gives 2. "0x10" stops at the x and gives 0,
  // and the words inf and nan are not numbers here, although overflow does give infinity. A zero
  // mantissa stays 0 however large its exponent is.
  const Row rows[] = {
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"  12", 12},
      {"\t7440", 7440},
      {"12abc", 12},
      {"-3.5e2x", -350},
      {"+4", 4},
      {"1.", 1},
      {".5", 0.5},
      {"-.25", -0.25},
      {".", 0},
      {"-", 0},
      {"+.e3", 0},
      {"2e", 2},
      {"2e+", 2},
      {"2E-1", 0.2},
      {"1 2", 1},
      {"0x10", 0},
      {"1,5", 1},
      {"1e999", inf},
      {"-1e999", -inf},
      {"1e-999", 0},
      {"0e999999999999", 0},
      {"150.000000000000000000001", 150},
      {"inf", 0},
      {"nan", 0},
  };
  for (const Row& row : rows) {
    const double got = LeadingNumber(row.text);
    EXPECT_FALSE(std::isnan(got)) << row.text;
    // The comparison is exact, so "2E-1" must give the very double that the literal 0.2 does.
    EXPECT_EQ(got, row.value) << '"' << row.text << '"';
  }
  // A very long run of digits still overflows to infinity rather than failing.
  EXPECT_EQ(LeadingNumber(std::string(400, '9')), inf);
  // This is 1e-401, below the smallest positive double, so it reads as 0.
  EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(NumberText, ShortestSinglePrecisionText) {
  struct Row {
    float value;
    const char* text;
  };
  // Fixed or exponent form is chosen by length: 1e10 takes 5 characters as "1e+10" against 11
  // digits, while 16777216 is shorter written out. Negative zero, the infinities and NaN become
  // "0", so the text is a plain finite number.
  const Row rows[] = {
      {150.0f, "150"},
      {7440.0f, "7440"},
      {0.5f, "0.5"},
      {-15.0f, "-15"},
      {0.1f, "0.1"},
      {16777216.0f, "16777216"},
      {1e10f, "1e+10"},
      {3.4028235e38f, "3.4028235e+38"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {std::numeric_limits<float>::infinity(), "0"},
      {-std::numeric_limits<float>::infinity(), "0"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(NumberText(row.value), row.text) << row.value;
}

TEST(NumberText, ReadsBackAsTheSameSingle) {
  // The value goes through double and back to float without loss. 123456789.0f is really stored as
  // 123456792, and it is that single which must return, not the literal.
  for (const float value : {150.0f, 0.1f, 1.0f / 3.0f, -7440.5f, 1e-30f, 123456789.0f, 3e38f})
    EXPECT_EQ(static_cast<float>(LeadingNumber(NumberText(value))), value) << NumberText(value);
}

TEST(PlatformSettings, PathIsNamedAfterThisExecutable) {
#ifdef _WIN32
  const std::string path = PlatformSettingsPath();
  EXPECT_EQ(std::filesystem::path(path).filename().string(), "settings_test.ini") << path;
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
#else
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string old = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", "/tmp/sorami-cfg", 1);
  EXPECT_EQ(PlatformSettingsPath(), "/tmp/sorami-cfg/settings_test.ini");
  // An unset variable is removed again rather than set to "", so later tests see the environment
  // as it was. The check above is an EXPECT, so this runs even when it fails.
  if (saved)
    setenv("XDG_CONFIG_HOME", old.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
#endif
}

TEST(PlatformSettings, StoreWritesAndReadsTheFile) {
  sorami::testing::TempDir dir;
#ifdef _WIN32
  const std::string path = dir.File("widget.ini");
#else
  // A fresh account has no configuration directory yet.
  const std::string path = dir.File("config/sub/widget.ini");
#endif
  // The file does not exist yet: the first read must give "" and the first write must create the
  // file, with its parent directories where the path has them.
  const auto store = MakePlatformProfileStore(path);
  SettingsFile file(*store);
  EXPECT_EQ(file.ReadSetting("Data", "X"), "");
  file.WriteSetting("Data", "X", NumberText(150.0f));
  file.WriteSetting("Data", "BARSIZE", "Large");
  // The line ends are CRLF on both platforms, and the second key joins the existing section after
  // the first.
  EXPECT_EQ(sorami::testing::ReadBytes(path), "[Data]\r\nX=150\r\nBARSIZE=Large\r\n");
  EXPECT_EQ(file.ReadSetting("Data", "X"), "150");
  // Section and key are found whatever their case.
  EXPECT_EQ(file.ReadSetting("data", "barsize"), "Large");
}

}  // namespace
}  // namespace sorami
