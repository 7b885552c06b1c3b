// Entries that launchers read otherwise than they look, or two ways: the
// login item's mark is off for them, and stays on for the desktops' own forms.
#include <gtest/gtest.h>

#include "shell/desktop_entry.h"

namespace sorami {
namespace {

TEST(DesktopEntryReading, NoMarkWhereALauncherCouldReadAnotherProgram) {
  struct Case {
    const char* name;
    const char* entry;
    bool starts;  // /usr/bin/sorami
  };
  const Case cases[] = {
      // What launchers run is /usr/bin/soramix, or what the later key says.
      {"text after the closing quote", "[Desktop Entry]\nExec=\"/usr/bin/sorami\"x\n", false},
      {"Exec twice", "[Desktop Entry]\nExec=/usr/bin/sorami\nExec=/usr/bin/other\n", false},
      {"the group twice", "[Desktop Entry]\nExec=/usr/bin/sorami\n[Desktop Entry]\nName=x\n",
       false},
      // Launchers refuse a file with a line that is no key, group or comment.
      {"a key before any group", "Name=x\n[Desktop Entry]\nExec=/usr/bin/sorami\n", false},
      {"a line without '='", "[Desktop Entry]\nExec=/usr/bin/sorami\nsorami\n", false},
      {"a group left open", "[Desktop Entry]\nExec=/usr/bin/sorami\n[Other\n", false},
      {"an escape the string type lacks", "[Desktop Entry]\nExec=\"/usr/bin/\\$orami\"\n", false},
      {"a quote in a plain argument", "[Desktop Entry]\nExec=/usr/bin/so\"rami\"\n", false},
      {"a backslash in a plain argument", "[Desktop Entry]\nExec=/usr/bin/sorami\\\\\n", false},
      {"Hidden as a number", "[Desktop Entry]\nExec=/usr/bin/sorami\nHidden=1\n", false},
      {"enabled as a word",
       "[Desktop Entry]\nExec=/usr/bin/sorami\nX-GNOME-Autostart-enabled=yes\n", false},
      // The desktops' own forms.
      {"flags as GNOME writes them",
       "[Desktop Entry]\nType=Application\nExec=/usr/bin/sorami\nHidden=false\n"
       "X-GNOME-Autostart-enabled=true\nName[en_US]=Sorami\nName=Sorami\n",
       true},
      {"an action's Exec of its own",
       "[Desktop Entry]\nExec=\"/usr/bin/sorami\" %U\n[Desktop Action x]\nExec=/usr/bin/other\n",
       true},
      {"the same key in another group",
       "[Desktop Entry]\nExec=/usr/bin/sorami\n[A]\nExec=1\n[B]\nExec=2\n", true},
      {"comments and blank lines",
       "# by hand\n\n[Desktop Entry]\n# the widget\nExec=/usr/bin/sorami\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryStarts(c.entry, "/usr/bin/sorami"), c.starts) << c.name;
  }
}

}  // namespace
}  // namespace sorami
