// The widget's settings file: its location, its read and write primitives and
// the number forms of its values.
#pragma once

#include <string>
#include <string_view>

#include "settings/profile_store.h"

namespace sorami {

inline constexpr std::string_view kSettingsSection = "Data";

class SettingsFile {
 public:
  explicit SettingsFile(ProfileStore& store) : store_(store) {}
  // The value trimmed of leading and trailing blanks; empty when the file,
  // section or key is missing. Values up to 510 characters come back whole.
  std::string ReadSetting(std::string_view section, std::string_view key);
  // Failures are silent: the next start then sees the older value.
  void WriteSetting(std::string_view section, std::string_view key, std::string_view value);

 private:
  ProfileStore& store_;
};

// Beside the executable: its directory, one backslash (none added when the
// directory already ends with one, as a drive root does), its name without the
// extension, then ".ini".
std::string SettingsPathBeside(std::string_view executablePath);

// Where the executable's directory is not the user's to write: the user's
// configuration directory ($XDG_CONFIG_HOME, else $HOME/.config), still named
// after the executable. Null or empty variables count as unset.
std::string SettingsPathInConfigDir(std::string_view executablePath, const char* xdgConfigHome,
                                    const char* home);

// Leading-number parse: leading blanks skipped, the longest leading decimal
// number taken; text without one gives 0.
double LeadingNumber(std::string_view text);

// The shortest decimal text of a single-precision value, no leading blank; a
// whole number has no decimal point (150, not 150.0).
std::string NumberText(float value);

}  // namespace sorami
