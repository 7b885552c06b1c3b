// The widget's settings file: its location, its read and write primitives and
// the number forms of its values (numbers/number_text.h).
#pragma once

#include <string>
#include <string_view>

#include "numbers/number_text.h"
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

  // While it lives, reads may come from one read of the file.
  class ReadHold {
   public:
    explicit ReadHold(ProfileStore& store) : store_(store) { store_.HoldReads(); }
    ~ReadHold() { store_.ReleaseReads(); }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

   private:
    ProfileStore& store_;
  };
  [[nodiscard]] ReadHold HoldReads() { return ReadHold(store_); }

 private:
  ProfileStore& store_;
};

// Beside the executable: its directory, one backslash (none added when the
// directory already ends with one, as a drive root does), its name without the
// extension, then NAMESUFFIX (another widget's own file), then ".ini".
std::string SettingsPathBeside(std::string_view executablePath, std::string_view nameSuffix = {});

// Where the executable's directory is not the user's to write: the user's
// configuration directory ($XDG_CONFIG_HOME, else $HOME/.config), still named
// after the executable. Null or empty variables count as unset.
std::string SettingsPathInConfigDir(std::string_view executablePath, const char* xdgConfigHome,
                                    const char* home, std::string_view nameSuffix = {});

}  // namespace sorami
