#include "core/output_caption.h"

#include "core/character_classes.h"
#include "core/utf8.h"

namespace sorami {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kEllipsis = "…";

}  // namespace

std::string OutputCaption(std::string_view name, std::size_t columns) {
  std::string safe;
  safe.reserve(name.size());
  // Clusters: what the eye takes as one character, a base and its marks.
  std::size_t complete = 0;  // the columns of the clusters before the current one
  std::size_t current = 0;   // the current cluster's
  std::size_t cut = 0;       // the end of the clusters that leave room for the ellipsis
  bool started = false;
  bool joinNext = false;      // after a joiner, the next character belongs to the same cluster
  bool loneFlagHalf = false;  // the current cluster is one regional indicator alone
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t from = at;
    char32_t c = DecodeCharacter(name, at);
    if (IsDirectionControl(c)) continue;
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control) c = U' ';
    // Two regional indicators make one flag.
    const bool joins = started && (joinNext || JoinsPreviousCharacter(c) ||
                                   (loneFlagHalf && IsRegionalIndicator(c)));
    if (!joins) {
      if (started) {
        complete += current;
        if (complete + 1 <= columns) cut = safe.size();
      }
      current = IsWideCharacter(c) ? 2 : 1;
      started = true;
    }
    if (control) {
      safe += ' ';
    } else if (c == kReplacementCharacter && at - from == 1) {
      safe += "\xEF\xBF\xBD";
    } else {
      safe.append(name.substr(from, at - from));
    }
    joinNext = c == kZeroWidthJoiner;
    loneFlagHalf = !joins && IsRegionalIndicator(c);
  }
  if (complete + current <= columns) return safe;

  while (cut > 0 && safe[cut - 1] == ' ') --cut;
  safe.resize(cut);
  safe += kEllipsis;
  return safe;
}

std::string DoubledAmpersands(std::string_view caption) {
  std::string doubled;
  doubled.reserve(caption.size());
  for (const char c : caption) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  return doubled;
}

}  // namespace sorami
