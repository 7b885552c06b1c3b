// Reading and editing the text of a profile (INI) file with the rules the
// system's profile-string functions follow, changing nothing but the one value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorami {

// The value of key in the first section named section (names compared without
// regard to ASCII case and surrounding white space): trimmed of white space,
// cut at a NUL, and stripped of one pair of matching single or double quotes.
// Empty optional when the section or key is missing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

enum class ProfileEdit {
  kChanged,    // text now holds the new value
  kUnchanged,  // the key already has exactly this value
  kRejected,   // a name or value that cannot be stored on one line
};

// Sets key to value in the first matching section: the old value's bytes are
// replaced in place, a missing key goes after the section's last line, a
// missing section at the end of the file. Every other byte is kept; new lines
// end like the file's first line (CRLF in a file without line ends).
ProfileEdit SetProfileValue(std::string& text, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace sorami
