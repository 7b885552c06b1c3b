// The autostart entry's text and the reading of entries others wrote.
#include "shell/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace sorami {
namespace {

TEST(DesktopEntryTest, AnyPathALauncherTakesComesBackFromItsOwnEntry) {
  // Characters that mean something to a shell, to the entry's own syntax or to neither, and names
  // beyond ASCII. None of them may be refused or altered on the way through the entry.
  const std::string paths[] = {
      "/usr/bin/sorami",    "/home/a b/sorami",      "/x/{}/[x]/sorami",
      "/x/ソラミ/🎧/sorami", "/x/;&|<>*?#()~/sorami", "/x/a=b,c!@^+/sorami",
  };
  for (const std::string& path : paths) {
    EXPECT_EQ(UnstartableBecause(path), "") << path;
    const std::optional<std::string> text = AutostartEntryText(path);
    // Has to be an ASSERT, as the checks below dereference the text.
    ASSERT_TRUE(text) << path;
    EXPECT_EQ(EntryProgram(*text), path) << *text;
    EXPECT_TRUE(EntryStarts(*text, path)) << *text;
    // The whole path must match: a program whose name merely starts the same way is a different
    // one.
    EXPECT_FALSE(EntryStarts(*text, path + "2")) << "another copy";
    // Both searches land on the same position only if the first Exec line opens with a quote.
    // EntryProgram has already shown above that such a line exists.
    EXPECT_EQ(text->find("\nExec=\""), text->find("\nExec=")) << "always quoted: " << *text;
  }
}

TEST(DesktopEntryTest, APathNoLauncherStartsIsRefusedWithItsReason) {
  struct Case {
    const char* path;
    const char* because;
  };
  // One row for each kind of refusal. The reason names the offending character, except for control
  // characters, which share one wording.
  const Case cases[] = {
      {"/x/\xFF/sorami", "the path is not UTF-8"},
      {"/x/100%/sorami", "the desktop's launchers refuse a path with % in it"},
      {"/x/%f/sorami", "the desktop's launchers refuse a path with % in it"},
      {"/x/back\\slash", "the desktop's launchers refuse a path with \\ in it"},
      {"/x/\"quoted\"", "the desktop's launchers refuse a path with \" in it"},
      {"/x/'single'", "the desktop's launchers refuse a path with ' in it"},
      {"/x/$HOME", "the desktop's launchers refuse a path with $ in it"},
      {"/x/`id`", "the desktop's launchers refuse a path with ` in it"},
      {"/x/line\nbreak", "the desktop's launchers refuse a path with a control character in it"},
      {"/x/tab\t", "the desktop's launchers refuse a path with a control character in it"},
      {"sorami", "it is not an absolute path"},
      {"", "it is not an absolute path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnstartableBecause(c.path), c.because) << c.path;
    // The writer must refuse the same paths for which a reason is given, so no entry is produced
    // that a launcher would reject.
    EXPECT_FALSE(AutostartEntryText(c.path)) << c.path;
  }
}

// Another's entry may quote what ours never holds: $ and \ escaped for the
// quotes, then \ again for the string value; % doubled.
TEST(DesktopEntryTest, AnEntryQuotedAsTheFormatSaysIsRead) {
  // Two layers come off in turn. In the file the dollar sign has two backslashes before it; the
  // string value leaves one and the quotes leave none. Four backslashes become two, then one. The
  // %U is an argument of its own and not part of the program.
  EXPECT_EQ(EntryProgram("[Desktop Entry]\nExec=\"/a b/\\\\$x\\\\\\\\y/50%%\" %U\n"),
            "/a b/$x\\y/50%");
  EXPECT_EQ(EntryProgram("[Desktop Entry]\nExec=/opt/100%%/sorami\n"), "/opt/100%/sorami");
  // Here the file holds a backslash and an n, which the string value turns into a real line break.
  // Reading accepts such a path although writing one is refused.
  EXPECT_EQ(EntryProgram("[Desktop Entry]\nExec=\"/x/line\\nbreak\"\n"), "/x/line\nbreak");
}

TEST(DesktopEntryTest, EntriesOthersWrote) {
  struct Case {
    const char* name;
    const char* entry;
    bool starts;  // /usr/bin/sorami
  };
  // Exec, Hidden and the enabled flag count only inside the [Desktop Entry] group. The program
  // must be given as the full path: a bare name does not match, even when it is the last part of
  // that path.
  const Case cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/sorami\n", true},
      {"with arguments and spaces", "[Desktop Entry]\nExec = /usr/bin/sorami --x %U\n", true},
      {"CRLF lines", "[Desktop Entry]\r\nExec=\"/usr/bin/sorami\"\r\n", true},
      {"the menu's copy, by name", "[Desktop Entry]\nExec=sorami\n", false},
      {"hidden", "[Desktop Entry]\nExec=/usr/bin/sorami\nHidden=true\n", false},
      {"hidden in another group", "[Desktop Entry]\nExec=/usr/bin/sorami\n[X]\nHidden=true\n",
       true},
      {"turned off", "[Desktop Entry]\nExec=/usr/bin/sorami\nX-GNOME-Autostart-enabled=false\n",
       false},
      {"Exec of another group", "[Desktop Action x]\nExec=/usr/bin/sorami\n[Desktop Entry]\n",
       false},
      {"an open quote", "[Desktop Entry]\nExec=\"/usr/bin/sorami\n", false},
      {"no Exec", "[Desktop Entry]\nType=Application\n", false},
      {"empty", "", false},
      {"not an entry", "\xFF\xFE garbage = \n[[[", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryStarts(c.entry, "/usr/bin/sorami"), c.starts) << c.name;
  }
  // The hidden entry has to satisfy both readers: it is recognised as hidden, and it starts
  // nothing.
  EXPECT_TRUE(EntryHidden(HiddenEntryText()));
  EXPECT_FALSE(EntryStarts(HiddenEntryText(), "/usr/bin/sorami"));
}

// Each widget's own entry says which it starts; the other's never counts.
TEST(DesktopEntryTest, EachWidgetsEntryStartsThatWidget) {
  // The names differ, so the entries of the two widgets can lie in one directory without one
  // replacing the other.
  EXPECT_EQ(AutostartEntryName(DeviceKind::Output), "sorami.desktop");
  EXPECT_EQ(AutostartEntryName(DeviceKind::Input), "sorami-microphone.desktop");
  for (const std::string path : {"/usr/bin/sorami", "/x/a b/ソラミ"}) {
    for (const DeviceKind kind : {DeviceKind::Output, DeviceKind::Input}) {
      const std::optional<std::string> text = AutostartEntryText(path, kind);
      ASSERT_TRUE(text) << path;
      // The kind must not leak into the program: whatever marks the microphone's entry, the path
      // read back is the same.
      EXPECT_EQ(EntryProgram(*text), path) << *text;
      EXPECT_EQ(EntryKind(*text), kind) << *text;
      EXPECT_TRUE(EntryStarts(*text, path)) << *text;
      EXPECT_TRUE(EntryHidden(HiddenEntryText(kind)));
      // A hidden entry still tells which widget it belongs to.
      EXPECT_EQ(EntryKind(HiddenEntryText(kind)), kind);
    }
  }
  EXPECT_NE(
      AutostartEntryText("/usr/bin/sorami", DeviceKind::Input)->find("Name=Sorami Microphone\n"),
      std::string::npos);

  struct Case {
    const char* exec;
    std::optional<DeviceKind> kind;
  };
  // The option counts only as a whole argument, once its quotes are removed. So "--microphone" in
  // quotes matches, while --microphones, or a trailing space inside the quotes, leaves the entry
  // with the output's widget. An unreadable or empty command gives no kind at all, which is not
  // the same as Output.
  const Case cases[] = {
      {"/usr/bin/sorami", DeviceKind::Output},
      {"/usr/bin/sorami --microphone", DeviceKind::Input},
      {"\"/usr/bin/sorami\" \"--microphone\"", DeviceKind::Input},
      {"/usr/bin/sorami   --x --microphone %U", DeviceKind::Input},
      {"/usr/bin/sorami --microphones", DeviceKind::Output},
      {"/usr/bin/sorami \"--microphone \"", DeviceKind::Output},
      {"/usr/bin/sorami --x \"\"", DeviceKind::Output},
      // A later argument launchers refuse: the entry starts nothing.
      {"/usr/bin/sorami --microphone \"open", std::nullopt},
      {"/usr/bin/sorami --mic'rophone'", std::nullopt},
      {"/usr/bin/sorami \"--microphone\"x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryKind(std::string("[Desktop Entry]\nExec=") + c.exec + "\n"), c.kind) << c.exec;
  }
}

}  // namespace
}  // namespace sorami
