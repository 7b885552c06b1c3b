// Any text as the autostart entry that the login item's mark is read from (a
// user's editor, another program or an administrator may have written it):
// the mark is on only for the program the entry's Exec runs, as a launcher
// reads it, and never when the entry is hidden or turned off; where launchers
// could read it two ways it is off. Any path the widget writes an entry for
// reads back as that path, and as no other.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop_entry.h"
#include "tests/fuzz/fuzz_support.h"

namespace sorami::fuzz {
namespace {

// An entry as a launcher would take it. Where the format leaves the meaning
// open (a key given twice, an escape it does not define, a quote that does
// not end its argument), the launchers differ, so the entry is unclear. A
// program whose path holds '%' or a character that needs quoting is left to
// the launchers' own rules, not judged here.
struct Reading {
  enum class Kind { kStarts, kStartsNothing, kUnclear, kNotJudged } kind;
  std::string program;
};

Reading Unclear() {
  return {Reading::Kind::kUnclear, {}};
}
Reading Nothing() {
  return {Reading::Kind::kStartsNothing, {}};
}

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  s.remove_prefix(first);
  return s.substr(0, s.find_last_not_of(" \t\r") + 1);
}

// The string type's escapes, and no others.
std::optional<std::string> StringValue(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (++i == raw.size()) return std::nullopt;
    const char e = raw[i];
    if (e == 's') {
      out += ' ';
    } else if (e == 'n') {
      out += '\n';
    } else if (e == 't') {
      out += '\t';
    } else if (e == 'r') {
      out += '\r';
    } else if (e == '\\') {
      out += '\\';
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The first argument of an Exec value: a plain word, or one in double quotes
// with \", \`, \$ and \\ inside, ended by a blank or the end.
Reading FirstArgument(std::string_view exec) {
  std::string program;
  std::size_t i = 0;
  if (!exec.empty() && exec[0] == '"') {
    for (i = 1;; ++i) {
      if (i == exec.size()) return Unclear();
      if (exec[i] == '"') break;
      if (exec[i] == '\\') {
        if (i + 1 == exec.size() ||
            std::string_view("\"`$\\").find(exec[i + 1]) == std::string_view::npos) {
          return Unclear();
        }
        ++i;
      }
      program += exec[i];
    }
    if (i + 1 < exec.size() && exec[i + 1] != ' ' && exec[i + 1] != '\t') return Unclear();
  } else {
    if (!exec.empty() && (exec[0] == ' ' || exec[0] == '\t')) return Unclear();
    for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i) {
      if (std::string_view("\"'\\\n").find(exec[i]) != std::string_view::npos) return Unclear();
      program += exec[i];
    }
  }
  if (program.empty()) return Nothing();
  if (program.find_first_of("%\"'\\$`") != std::string::npos)
    return {Reading::Kind::kNotJudged, {}};
  for (const char c : program) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {Reading::Kind::kNotJudged, {}};
  }
  return {Reading::Kind::kStarts, program};
}

Reading Read(std::string_view entry) {
  bool anyGroup = false, inMain = false, sawMain = false;
  std::vector<std::pair<std::string_view, std::string_view>> keys;  // of [Desktop Entry]
  while (!entry.empty()) {
    const std::size_t end = entry.find('\n');
    const std::string_view line = Trim(entry.substr(0, end));
    entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return Unclear();
      anyGroup = true;
      inMain = line == "[Desktop Entry]";
      if (inMain && sawMain) return Unclear();  // the group twice
      sawMain = sawMain || inMain;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!anyGroup || equals == std::string_view::npos) return Unclear();  // no key file
    if (!inMain) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    for (const auto& seen : keys) {
      if (seen.first == key) return Unclear();  // the key twice
    }
    keys.emplace_back(key, Trim(line.substr(equals + 1)));
  }
  const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
    for (const auto& [k, v] : keys) {
      if (k == key) return v;
    }
    return std::nullopt;
  };
  // The format's booleans are "true" and "false"; another word is read
  // differently by each launcher.
  const std::optional<std::string_view> hidden = value("Hidden");
  const std::optional<std::string_view> enabled = value("X-GNOME-Autostart-enabled");
  if (hidden == "true" || enabled == "false") return Nothing();
  if ((hidden && hidden != "false") || (enabled && enabled != "true")) return Unclear();
  const std::optional<std::string_view> exec = value("Exec");
  if (!exec) return Nothing();
  if (!WellFormedUtf8(*exec)) return Unclear();
  const std::optional<std::string> unescaped = StringValue(*exec);
  if (!unescaped) return Unclear();
  return FirstArgument(*unescaped);
}

void CheckReading(std::string_view entry, std::string_view program) {
  const Reading reading = Read(entry);
  const bool marked = EntryStarts(entry, program);
  const std::optional<std::string> runs = EntryProgram(entry);
  if (marked) Require(runs == program, "the mark is for the program the entry runs");
  switch (reading.kind) {
    case Reading::Kind::kStarts:
      Require(marked == (reading.program == program), "the mark is on for the program Exec runs");
      break;
    case Reading::Kind::kStartsNothing:
      Require(!marked, "a hidden or turned-off entry, or one without Exec, leaves the mark off");
      break;
    case Reading::Kind::kUnclear:
      Require(!marked, "an entry launchers read two ways leaves the mark off");
      break;
    case Reading::Kind::kNotJudged:
      break;
  }
}

// The widget's own entry for a path: read back as that path and no other.
void CheckOwnEntry(const std::string& program) {
  const std::optional<std::string> text = AutostartEntryText(program);
  if (!text) return;
  Require(EntryStarts(*text, program), "the widget's own entry starts its program");
  const Reading reading = Read(*text);
  Require(reading.kind != Reading::Kind::kUnclear && reading.kind != Reading::Kind::kStartsNothing,
          "the widget's own entry is clear to a launcher");
  if (reading.kind == Reading::Kind::kStarts) {
    Require(reading.program == program, "a launcher runs the program the widget wrote");
  }
  for (const std::string& other : {program + "x", program.substr(0, program.size() - 1),
                                   program + " --x", "\"" + program + "\""}) {
    Require(!EntryStarts(*text, other), "the widget's own entry starts no other program");
  }
}

}  // namespace
}  // namespace sorami::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorami::fuzz;
  FuzzedDataProvider input(data, size);
  // A path first (up to a backslash and another character), the entry is the rest.
  const std::string program = "/" + input.ConsumeRandomLengthString(200);
  const std::string entry = input.ConsumeRemainingBytesAsString();
  CheckReading(entry, "/usr/bin/sorami");
  CheckReading(entry, program);
  if (const std::optional<std::string> runs = sorami::EntryProgram(entry)) {
    CheckReading(entry, *runs);
  }
  CheckOwnEntry(program);
  return 0;
}
