#include "core/output_caption.h"

namespace sorami {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kEllipsis = "…";

struct Range {
  char32_t first;
  char32_t last;
};

// Out of line: each table's loop is the same code.
[[gnu::noinline]] bool InRanges(char32_t c, std::initializer_list<Range> ranges) {
  for (const Range& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// Two columns in a menu's font: East Asian wide and full-width forms, emoji.
bool Wide(char32_t c) {
  return InRanges(c, {{0x1100, 0x115F},
                      {0x2E80, 0x303E},
                      {0x3041, 0x33FF},
                      {0x3400, 0x4DBF},
                      {0x4E00, 0x9FFF},
                      {0xA000, 0xA4CF},
                      {0xAC00, 0xD7A3},
                      {0xF900, 0xFAFF},
                      {0xFE30, 0xFE4F},
                      {0xFF00, 0xFF60},
                      {0xFFE0, 0xFFE6},
                      {0x1F1E6, 0x1F1FF},
                      {0x1F300, 0x1F64F},
                      {0x1F680, 0x1F6FF},
                      {0x1F900, 0x1F9FF},
                      {0x20000, 0x3FFFD}});
}

// Marks drawn on the character before them: a cut never parts them from it.
bool JoinsPrevious(char32_t c) {
  return InRanges(c, {{0x0300, 0x036F},
                      {0x1AB0, 0x1AFF},
                      {0x1DC0, 0x1DFF},
                      {0x200C, 0x200D},
                      {0x20D0, 0x20FF},
                      {0x3099, 0x309A},
                      {0xFE00, 0xFE0F},
                      {0xFE20, 0xFE2F},
                      {0x1F3FB, 0x1F3FF},
                      {0xE0020, 0xE007F},
                      {0xE0100, 0xE01EF}});
}

bool RegionalIndicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Controls that would reorder the rest of the row.
bool BidiControl(char32_t c) {
  return InRanges(c, {{0x202A, 0x202E}, {0x2066, 0x2069}});
}

// The next character of TEXT at AT, which moves past it; a byte that starts
// no well-formed character (overlong, surrogate, past U+10FFFF, cut short)
// gives U+FFFD and moves one byte.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  if (at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += static_cast<std::size_t>(length);
  return c;
}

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
    char32_t c = NextCharacter(name, at);
    if (BidiControl(c)) continue;
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control) c = U' ';
    // Two regional indicators make one flag.
    const bool joins =
        started && (joinNext || JoinsPrevious(c) || (loneFlagHalf && RegionalIndicator(c)));
    if (!joins) {
      if (started) {
        complete += current;
        if (complete + 1 <= columns) cut = safe.size();
      }
      current = Wide(c) ? 2 : 1;
      started = true;
    }
    if (control) {
      safe += ' ';
    } else if (c == kReplacement && at - from == 1) {
      safe += "\xEF\xBF\xBD";
    } else {
      safe.append(name.substr(from, at - from));
    }
    joinNext = c == kZeroWidthJoiner;
    loneFlagHalf = !joins && RegionalIndicator(c);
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
