/*
 * Turns profile text into a table of lines and uses that table for both lookup and editing.
 * SplitLines records the kind, name and value offsets of each line, and Locate walks them to the
 * first matching section and key. FindProfileValue copies the value out, while SetProfileValue
 * uses the same offsets to replace the value or insert a new entry. Nothing is kept between calls,
 * so a lookup or edit that gets past its name checks parses the whole text again.
 */
#include "settings/profile_text.h"

#include <cstddef>
#include <vector>

namespace sorami {
namespace {

// White space as the C library's isspace sees it, plus the old end-of-file mark.
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

// Independent of the locale: bytes outside A to Z pass unchanged, so accented letters must match
// exactly.
constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Names end at a NUL, as the system's C strings do.
std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

bool SameName(std::string_view stored, std::string_view wanted) {
  stored = CutAtNul(stored);
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (Lower(stored[i]) != Lower(wanted[i])) return false;
  }
  return true;
}

// Comments have no kind of their own: ";x=1" is a key line named ";x" and so never matches the key
// "x".
enum class LineKind { kBlank, kSection, kKey };

// One line of the file as offsets into its text; `end` excludes the line end.
struct Line {
  // For "a=1" and CRLF at the start of the text, begin is 0, end 3 and next 5. next equals end
  // only on a last line without a line end.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;  // start of the following line
  LineKind kind = LineKind::kBlank;
  std::string_view name;       // section or key name, trimmed
  bool hasValue = false;       // the key line has "="
  std::size_t valueBegin = 0;  // trimmed value, offsets into the text
  std::size_t valueEnd = 0;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Lines end at LF, CRLF or a lone CR.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  // A byte order mark is stepped over, or a "[Data]" on the first line would not start with "["
  // and would count as a key.
  std::size_t pos = text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    line.end = end;
    line.next = end;
    if (line.next < text.size() && text[line.next] == '\r') ++line.next;
    if (line.next < text.size() && text[line.next] == '\n' &&
        (line.next == end || text[end] == '\r'))
      ++line.next;
    pos = line.next;

    const std::string_view raw = text.substr(line.begin, line.end - line.begin);
    const std::string_view body = Trim(raw);
    const std::size_t bodyBegin = line.begin + static_cast<std::size_t>(body.data() - raw.data());
    if (body.empty()) {
      line.kind = LineKind::kBlank;
    } else if (const std::size_t close = body.rfind(']');
               body.front() == '[' && close != 0 && close != std::string_view::npos) {
      // The last "]" closes the name and text after it is ignored: "[a]b] x" is the section "a]b".
      // Without a "]" the line is a key line.
      line.kind = LineKind::kSection;
      line.name = Trim(body.substr(1, close - 1));
    } else {
      line.kind = LineKind::kKey;
      const std::size_t eq = body.find('=');
      if (eq == std::string_view::npos) {
        line.name = body;
        // Without "=" both offsets sit right behind the name, where SetProfileValue puts the "="
        // and the value.
        line.valueBegin = line.valueEnd = bodyBegin + body.size();
      } else {
        line.name = Trim(body.substr(0, eq));
        line.hasValue = true;
        const std::string_view value = Trim(body.substr(eq + 1));
        // For "  k = 12" at offset 0 the body starts at 2 and the value 4 bytes into it, so
        // valueBegin is 6 and valueEnd 8.
        line.valueBegin = value.empty()
                              ? bodyBegin + eq + 1
                              : bodyBegin + static_cast<std::size_t>(value.data() - body.data());
        line.valueEnd = line.valueBegin + value.size();
      }
    }
    lines.push_back(line);
  }
  return lines;
}

struct Found {
  std::size_t section = 0;     // index of the section's header line
  std::size_t sectionEnd = 0;  // index of the line after the section
  std::optional<std::size_t> key;
};

std::optional<Found> Locate(const std::vector<Line>& lines, std::string_view section,
                            std::string_view key) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::kSection || !SameName(lines[i].name, section)) continue;
    // Only the first section of that name counts, as with the system's functions.
    Found found;
    found.section = i;
    std::size_t j = i + 1;
    for (; j < lines.size() && lines[j].kind != LineKind::kSection; ++j) {
      // Of duplicate keys the first counts, for reads and writes alike. The scan still runs on to
      // find where the section ends.
      if (!found.key && lines[j].kind == LineKind::kKey && SameName(lines[j].name, key))
        found.key = j;
    }
    found.sectionEnd = j;
    return found;
  }
  return std::nullopt;
}

std::string_view LineEnding(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (text[end] == '\n') return "\n";
  return end + 1 < text.size() && text[end + 1] == '\n' ? std::string_view("\r\n")
                                                        : std::string_view("\r");
}

bool Storable(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; taken as a C string, the literal would end
  // before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  // Lines such as "[]" or "=1" have empty names; this keeps an empty argument from matching them.
  if (section.empty() || key.empty()) return std::nullopt;
  const std::vector<Line> lines = SplitLines(text);
  const std::optional<Found> found = Locate(lines, section, key);
  if (!found || !found->key) return std::nullopt;
  const Line& line = lines[*found->key];
  std::string_view value = CutAtNul(text.substr(line.valueBegin, line.valueEnd - line.valueBegin));
  // Blanks inside the quotes survive, as no trim follows. The size test leaves a lone quote
  // character as the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

ProfileEdit SetProfileValue(std::string& text, std::string_view section, std::string_view key,
                            std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // A key "a=b" would read back as "a", and a key "[a" with the value "b]" would turn into a
  // section header.
  if (section.empty() || key.empty() || !Storable(section) || !Storable(key) || !Storable(value) ||
      key.find('=') != std::string_view::npos || key.front() == '[') {
    return ProfileEdit::kRejected;
  }
  // Names in lines are views into text, so each branch below edits text once and returns without
  // using them again.
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view newline = LineEnding(text);
  const std::optional<Found> found = Locate(lines, section, key);

  if (found && found->key) {
    const Line& line = lines[*found->key];
    if (!line.hasValue) {
      text.insert(line.valueEnd, std::string("=").append(value));
      return ProfileEdit::kChanged;
    }
    // The stored bytes are compared with their quotes: writing 5 over a quoted "5" is a change and
    // drops the quotes.
    if (std::string_view(text).substr(line.valueBegin, line.valueEnd - line.valueBegin) == value)
      return ProfileEdit::kUnchanged;
    text.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
    return ProfileEdit::kChanged;
  }

  std::string entry;
  std::size_t at = text.size();
  if (found) {
    // After the section's last non-blank line, so blank lines that part it
    // from the next section stay where they are.
    std::size_t last = found->section;
    for (std::size_t j = found->section + 1; j < found->sectionEnd; ++j) {
      if (lines[j].kind != LineKind::kBlank) last = j;
    }
    // With "[a]", "x=1", a blank line and "[b]", all ended by LF, a new key of "a" goes in at
    // offset 8, before the blank line.
    at = lines[last].next;
    if (lines[last].next == lines[last].end) entry.append(newline);  // the last line had no end
  } else {
    // A last line without an end gets one first, or the new header would be glued to it and not be
    // seen as a section.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') entry.append(newline);
    entry.append("[").append(section).append("]").append(newline);
  }
  entry.append(key).append("=").append(value).append(newline);
  text.insert(at, entry);
  return ProfileEdit::kChanged;
}

}  // namespace sorami
