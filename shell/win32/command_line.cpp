#include "shell/win32/command_line.h"

namespace sorami::win32 {

namespace {

bool Blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::wstring ArgumentsOf(std::wstring_view line) {
  const wchar_t* at = line.data();
  const wchar_t* const end = at + line.size();
  // The program's name, to its closing quote, then to the first blank.
  if (at != end && *at == L'"') {
    do ++at;
    while (at != end && *at != L'"');
    if (at != end) ++at;
  }
  while (at != end && !Blank(*at)) ++at;

  // Never longer than the line: each argument's end takes the place of the
  // blank before it.
  std::wstring arguments(line.size(), L'\0');
  wchar_t* out = arguments.data();
  for (;;) {
    while (at != end && Blank(*at)) ++at;
    if (at == end) break;
    bool quoted = false;
    while (at != end && (quoted || !Blank(*at))) {
      if (*at == L'\\') {
        const wchar_t* const run = at;
        while (at != end && *at == L'\\') ++at;
        const bool beforeQuote = at != end && *at == L'"';
        for (auto n = (at - run) >> (beforeQuote ? 1 : 0); n > 0; --n) *out++ = L'\\';
        if (beforeQuote && (at - run) % 2 == 1) *out++ = *at++;
      } else if (*at != L'"') {
        *out++ = *at++;
      } else if (quoted && at + 1 != end && at[1] == L'"') {
        *out++ = L'"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
    }
    *out++ = L'\0';
  }
  arguments.erase(static_cast<std::size_t>(out - arguments.data()));  // what is left unwritten
  return arguments;
}

}  // namespace sorami::win32
