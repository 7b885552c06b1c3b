#include "shell/desktop_entry.h"

#include "core/utf8.h"

namespace sorami {

namespace {

// A value of the string type: backslash, line breaks and tabs escaped.
std::string EscapedString(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapedString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // not an escape of this layer: the quoting rules' own
        out += '\\';
        out += value[i];
    }
  }
  return out;
}

// The Exec key's quoting: the whole argument in double quotes, with ", `, $
// and \ escaped by a backslash; a literal % is doubled, in quotes or not.
std::string QuotedArgument(std::string_view argument) {
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The [Desktop Entry] group's value for key, as written (still escaped).
std::optional<std::string_view> EntryValue(std::string_view entry, std::string_view key) {
  bool inMainGroup = false;
  while (!entry.empty()) {
    const std::size_t end = entry.find('\n');
    const std::string_view line = Trimmed(entry.substr(0, end));
    entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    if (Trimmed(line.substr(0, equals)) == key) return Trimmed(line.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace

std::string UnstartableBecause(std::string_view program) {
  if (program.empty() || program.front() != '/') return "it is not an absolute path";
  if (!IsUtf8(program)) return "the path is not UTF-8";
  for (const char c : program) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "the desktop's launchers refuse a path with a control character in it";
    }
    if (std::string_view("%\\\"'$`").find(c) != std::string_view::npos) {
      return std::string("the desktop's launchers refuse a path with ") + c + " in it";
    }
  }
  return {};
}

std::optional<std::string> AutostartEntryText(std::string_view program) {
  if (!UnstartableBecause(program).empty()) return std::nullopt;
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Sorami\n"
      "Comment=Show and set the master volume in a small always-on-top window\n"
      "Comment[ja]=常に手前に出る小さなウィンドウでマスター音量を表示・調節します\n"
      "Icon=sorami\n";
  text += "Exec=" + EscapedString(QuotedArgument(program)) + "\n";
  // A copy that has gone is skipped at login rather than failing there.
  text += "TryExec=" + EscapedString(program) + "\n";
  text +=
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return text;
}

std::string HiddenEntryText() {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Sorami\n"
         "Exec=sorami\n"
         "Hidden=true\n";
}

std::optional<std::string> EntryProgram(std::string_view entry) {
  const std::optional<std::string_view> raw = EntryValue(entry, "Exec");
  if (!raw) return std::nullopt;
  const std::string exec = UnescapedString(*raw);
  std::string program;
  std::size_t i = 0;
  if (!exec.empty() && exec[0] == '"') {
    for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
      if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
      if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
      program += exec[i];
    }
    if (i == exec.size()) return std::nullopt;  // the closing quote is missing
  } else {
    for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i) {
      if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
      program += exec[i];
    }
  }
  if (program.empty()) return std::nullopt;
  return program;
}

bool EntryHidden(std::string_view entry) {
  return EntryValue(entry, "Hidden") == "true" ||
         EntryValue(entry, "X-GNOME-Autostart-enabled") == "false";
}

bool EntryStarts(std::string_view entry, std::string_view program) {
  if (EntryHidden(entry)) return false;
  const std::optional<std::string> runs = EntryProgram(entry);
  return runs && *runs == program;
}

}  // namespace sorami
