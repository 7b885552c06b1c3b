// The autostart entry's text and the reading of entries others wrote.
#include "shell/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace sorami {
namespace {

// Each path goes through both directions: AutostartEntryText writes it into an entry and
// EntryProgram must read the same bytes back. The list mixes characters that matter to the
// quoting, the line format or the % codes of Exec.
TEST(DesktopEntryTest, AnyPathComesBackFromItsOwnEntry) {
  const std::string paths[] = {
      "/usr/bin/sorami",      "/home/a b/sorami",      "/x/\"quoted\"/'single'/sorami",
      "/x/$HOME/`id`/sorami", "/x/back\\slash\\\\two", "/x/100%/%f/sorami",
      "/x/ソラミ/🎧/sorami",   "/x/line\nbreak\ttab\r", "/x/;&|<>*?#()~/sorami",
  };
  for (const std::string& path : paths) {
    const std::optional<std::string> text = AutostartEntryText(path);
    // The assertion stops the test here, since the lines below dereference text.
    ASSERT_TRUE(text) << path;
    EXPECT_EQ(EntryProgram(*text), path) << *text;
    EXPECT_TRUE(EntryStarts(*text, path)) << *text;
    // The longer path begins with the one in the entry, so comparing only a prefix would wrongly
    // accept it.
    EXPECT_FALSE(EntryStarts(*text, path + "2")) << "another copy";
    // Both searches give the same offset when the first Exec value opens with a quote, even for
    // /usr/bin/sorami, which has no character that needs one.
    EXPECT_EQ(text->find("\nExec=\""), text->find("\nExec=")) << "always quoted: " << *text;
  }
}

TEST(DesktopEntryTest, ExecQuotesAsTheFormatSays) {
  // $ and \ escaped for the quotes, then \ again for the string value.
  const std::optional<std::string> text = AutostartEntryText("/a b/$x\\y/50%");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nExec=\"/a b/\\\\$x\\\\\\\\y/50%%\"\n"), std::string::npos) << *text;
  EXPECT_FALSE(AutostartEntryText("/x/\xFF/sorami")) << "an entry holds UTF-8 only";
  EXPECT_FALSE(AutostartEntryText("sorami")) << "only an absolute path names this copy";
  EXPECT_FALSE(AutostartEntryText(""));
}

TEST(DesktopEntryTest, EntriesOthersWrote) {
  struct Case {
    const char* name;
    const char* entry;
    // The answer wanted from EntryStarts. It is false for an entry naming another program and also
    // for one that is switched off or cannot be parsed.
    bool starts;  // /usr/bin/sorami
  };
  const Case cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/sorami\n", true},
      {"with arguments and spaces", "[Desktop Entry]\nExec = /usr/bin/sorami --x %U\n", true},
      {"CRLF lines", "[Desktop Entry]\r\nExec=\"/usr/bin/sorami\"\r\n", true},
      {"the menu's copy, by name", "[Desktop Entry]\nExec=sorami\n", false},
      {"hidden", "[Desktop Entry]\nExec=/usr/bin/sorami\nHidden=true\n", false},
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
}

}  // namespace
}  // namespace sorami
