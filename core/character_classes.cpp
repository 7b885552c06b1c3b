/*
 * Answers each question about a character by looking its code point up in fixed ranges, without
 * state or locale. The answers are independent and can overlap: the emoji modifiers 0x1F3FB to
 * 0x1F3FF are both wide and joining, and regional indicators are wide too. A caller that adds up
 * columns must therefore decide which answer goes first.
 */
#include "core/character_classes.h"

#include <initializer_list>

namespace sorami {

namespace {

// Both ends belong to the range, so a single character would be written with first equal to last.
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

}  // namespace

bool IsWideCharacter(char32_t c) {
  // The full-width block stops at 0xFF60 because the half-width katakana that follow take one
  // column.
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

bool JoinsPreviousCharacter(char32_t c) {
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

bool IsRegionalIndicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool IsDirectionControl(char32_t c) {
  return InRanges(c, {{0x202A, 0x202E}, {0x2066, 0x2069}});
}

}  // namespace sorami
