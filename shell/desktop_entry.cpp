#include "shell/desktop_entry.h"

#include <utility>
#include <vector>

#include "core/utf8.h"
#include "core/widget_kind.h"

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

// A value of the string type read back; none for an escape the type does
// not have, which launchers either refuse or read each their own way.
std::optional<std::string> UnescapedString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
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
      default:
        return std::nullopt;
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

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

using EntryKeys = std::vector<std::pair<std::string_view, std::string_view>>;

// The [Desktop Entry] group's keys and values, as written (still escaped).
// None when the text is no well-formed entry: a line that is no group, key or
// comment makes launchers refuse the file, and a group or key given twice is
// read by each its own way.
std::optional<EntryKeys> MainGroup(std::string_view entry) {
  EntryKeys keys;
  bool inGroup = false, inMainGroup = false, sawMainGroup = false;
  while (!entry.empty()) {
    const std::size_t end = entry.find('\n');
    const std::string_view line = Trimmed(entry.substr(0, end));
    entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return std::nullopt;
      inGroup = true;
      inMainGroup = line == "[Desktop Entry]";
      if (inMainGroup && sawMainGroup) return std::nullopt;
      sawMainGroup = sawMainGroup || inMainGroup;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) return std::nullopt;
    if (!inMainGroup) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    for (const auto& known : keys) {
      if (known.first == key) return std::nullopt;
    }
    keys.emplace_back(key, Trimmed(line.substr(equals + 1)));
  }
  return keys;
}

std::optional<std::string_view> ValueOf(const EntryKeys& keys, std::string_view key) {
  for (const auto& [name, value] : keys) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// One argument of an Exec value from AT on, AT then past it: quoted, with
// \", \`, \$ and \\ inside and a blank or the end after it, or plain,
// without the characters that need quoting to mean themselves. A '%%' is one '%'.
std::optional<std::string> ArgumentAt(std::string_view exec, std::size_t& at) {
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  constexpr std::string_view kQuotedOnly = "\"'\\\n";
  std::string argument;
  std::size_t i = at;
  if (i < exec.size() && exec[i] == '"') {
    for (++i; i < exec.size() && exec[i] != '"'; ++i) {
      if (exec[i] == '\\') {
        if (i + 1 == exec.size() || kEscapedInQuotes.find(exec[i + 1]) == std::string_view::npos) {
          return std::nullopt;
        }
        ++i;
      } else if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        ++i;
      }
      argument += exec[i];
    }
    // The closing quote, and the argument ends there.
    if (i == exec.size() || (i + 1 < exec.size() && !Blank(exec[i + 1]))) return std::nullopt;
    ++i;
  } else {
    for (; i < exec.size() && !Blank(exec[i]); ++i) {
      if (kQuotedOnly.find(exec[i]) != std::string_view::npos) return std::nullopt;
      if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
      argument += exec[i];
    }
  }
  at = i;
  return argument;
}

// The first argument of an Exec value, which names the program.
std::optional<std::string> FirstArgument(std::string_view exec) {
  std::size_t at = 0;
  std::optional<std::string> program = ArgumentAt(exec, at);
  if (!program || program->empty()) return std::nullopt;
  return program;
}

// Every argument of an Exec value after the first; none when one of them is
// quoted as the format does not say, which launchers refuse.
std::optional<std::vector<std::string>> LaterArguments(std::string_view exec) {
  std::size_t at = 0;
  if (!ArgumentAt(exec, at)) return std::nullopt;
  std::vector<std::string> arguments;
  for (;;) {
    while (at < exec.size() && Blank(exec[at])) ++at;
    if (at == exec.size()) return arguments;
    std::optional<std::string> argument = ArgumentAt(exec, at);
    if (!argument) return std::nullopt;
    arguments.push_back(std::move(*argument));
  }
}

// The Exec value of the [Desktop Entry] group, unescaped; none without a usable one.
std::optional<std::string> ExecValue(std::string_view entry) {
  const std::optional<EntryKeys> keys = MainGroup(entry);
  if (!keys) return std::nullopt;
  const std::optional<std::string_view> raw = ValueOf(*keys, "Exec");
  if (!raw || !IsUtf8(*raw)) return std::nullopt;
  return UnescapedString(*raw);
}

// A boolean that lets the entry start: absent, or the one value of the
// format's two ("true", "false") that starts it. Another word ("1", "yes")
// each launcher reads its own way, so it counts as the one that does not.
bool LetsStart(const EntryKeys& keys, std::string_view key, std::string_view startingValue) {
  const std::optional<std::string_view> value = ValueOf(keys, key);
  return !value || *value == startingValue;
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

std::string_view AutostartEntryName(DeviceKind kind) {
  return kind == DeviceKind::Input ? "sorami-microphone.desktop" : "sorami.desktop";
}

std::optional<std::string> AutostartEntryText(std::string_view program, DeviceKind kind) {
  if (!UnstartableBecause(program).empty()) return std::nullopt;
  std::string text = "[Desktop Entry]\nType=Application\n";
  if (kind == DeviceKind::Input) {
    text +=
        "Name=Sorami Microphone\n"
        "Name[ja]=ソラミ マイク\n"
        "Comment=Show and set the microphone's level and mute in a small always-on-top window\n"
        "Comment[ja]=常に手前に出る小さなウィンドウでマイクの音量とミュートを表示・調節します\n";
  } else {
    text +=
        "Name=Sorami\n"
        "Comment=Show and set the master volume in a small always-on-top window\n"
        "Comment[ja]=常に手前に出る小さなウィンドウでマスター音量を表示・調節します\n";
  }
  text += "Icon=sorami\n";
  text += "Exec=" + EscapedString(QuotedArgument(program));
  if (kind == DeviceKind::Input) text += " " + std::string(kMicrophoneOption);
  text += "\n";
  // A copy that has gone is skipped at login rather than failing there.
  text += "TryExec=" + EscapedString(program) + "\n";
  text +=
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return text;
}

std::string HiddenEntryText(DeviceKind kind) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n") +
         (kind == DeviceKind::Input ? "Name=Sorami Microphone\nExec=sorami --microphone\n"
                                    : "Name=Sorami\nExec=sorami\n") +
         "Hidden=true\n";
}

std::optional<std::string> EntryProgram(std::string_view entry) {
  const std::optional<std::string> exec = ExecValue(entry);
  if (!exec) return std::nullopt;
  return FirstArgument(*exec);
}

std::optional<DeviceKind> EntryKind(std::string_view entry) {
  const std::optional<std::string> exec = ExecValue(entry);
  if (!exec || !FirstArgument(*exec)) return std::nullopt;
  const std::optional<std::vector<std::string>> later = LaterArguments(*exec);
  if (!later) return std::nullopt;
  const std::vector<std::string_view> arguments(later->begin(), later->end());
  return KindFromArguments(arguments);
}

bool EntryHidden(std::string_view entry) {
  const std::optional<EntryKeys> keys = MainGroup(entry);
  return !keys || !LetsStart(*keys, "Hidden", "false") ||
         !LetsStart(*keys, "X-GNOME-Autostart-enabled", "true");
}

bool EntryStarts(std::string_view entry, std::string_view program) {
  if (EntryHidden(entry)) return false;
  const std::optional<std::string> runs = EntryProgram(entry);
  return runs && *runs == program;
}

}  // namespace sorami
