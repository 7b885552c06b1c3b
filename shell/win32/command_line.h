// The process's arguments from its one command line, split as the C runtime
// splits it for main(): with no call into shell32, which the widget would
// otherwise load at every start for this alone.
#pragma once

#include <string>
#include <string_view>

namespace sorami::win32 {

// The arguments after the program's name, each ended by a NUL, as the
// system's own lists of texts are: blanks (spaces, tabs) between them, double
// quotes around blanks, 2n backslashes before a quote giving n and the
// quote's own meaning, 2n+1 giving n and a literal quote, and "" inside quotes
// one literal quote. The program's name ends at its closing quote, or at the
// first blank when it is not quoted.
std::wstring ArgumentsOf(std::wstring_view commandLine);

}  // namespace sorami::win32
