// The arguments split from the command line as the C runtime and the shell
// split them, without loading the shell.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "shell/win32/command_line.h"

namespace sorami::win32 {
namespace {

std::vector<std::wstring> Split(std::wstring_view line) {
  const std::wstring all = ArgumentsOf(line);
  std::vector<std::wstring> arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find(L'\0', start)) != std::wstring::npos; start = end + 1) {
    arguments.emplace_back(all, start, end - start);
  }
  EXPECT_EQ(start, all.size()) << "text after the last argument's end";
  return arguments;
}

// The system's own splitting, the program's name left out.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
  LocalFree(split);
  return arguments;
}

struct Row {
  std::wstring line;
  std::vector<std::wstring> arguments;
  // The shell ends a quoted name at its closing quote, where the runtime
  // reads on to a blank; the system never writes such a name.
  bool shellAgrees = true;
};

const Row kRows[] = {
    {LR"("C:\Program Files\Sorami\sorami.exe" --microphone)", {L"--microphone"}},
    {LR"("C:\Program Files\Sorami\sorami.exe")", {}},
    {LR"(C:\Sorami\sorami.exe --microphone)", {L"--microphone"}},
    {L"sorami.exe\t --microphone \t", {L"--microphone"}},
    {LR"(sorami.exe "--microphone")", {L"--microphone"}},
    {LR"(sorami.exe --micro"phone")", {L"--microphone"}},
    {LR"(sorami.exe "a --microphone b")", {L"a --microphone b"}},
    {LR"(sorami.exe "" x)", {L"", L"x"}},
    {LR"(sorami.exe a\b c\\d)", {LR"(a\b)", LR"(c\\d)"}},
    {LR"(sorami.exe a\"b)", {LR"(a"b)"}},
    {LR"(sorami.exe a\\"b c")", {LR"(a\b c)"}},
    {LR"(sorami.exe a\\\"b)", {LR"(a\"b)"}},
    {LR"(sorami.exe "a\\" b)", {LR"(a\)", L"b"}},
    {LR"(sorami.exe trailing\\)", {LR"(trailing\\)"}},
    {LR"(sorami.exe "unclosed quote)", {L"unclosed quote"}},
    {LR"("sorami.exe"x --microphone)", {L"--microphone"}, false},
    {LR"("unclosed name --microphone)", {}},
    {L"", {}},
    {L"マイク.exe --microphone ﾏｲｸ", {L"--microphone", L"ﾏｲｸ"}},
};

TEST(CommandLine, SplitsAsTheRuntimeDoes) {
  for (const Row& row : kRows) {
    EXPECT_EQ(Split(row.line), row.arguments) << testing::PrintToString(row.line);
  }
}

// Where the shell's splitting and the runtime's agree (all but an empty line,
// which the shell answers with this program's own name), so do these.
TEST(CommandLine, SplitsAsTheShellDoes) {
  for (const Row& row : kRows) {
    if (row.line.empty() || !row.shellAgrees) continue;
    EXPECT_EQ(Split(row.line), SystemSplit(row.line)) << testing::PrintToString(row.line);
  }
}

// Two quotes inside quotes are one literal quote.
TEST(CommandLine, TakesTwoQuotesInsideQuotesAsOne) {
  EXPECT_EQ(Split(LR"(sorami.exe "a""b" c)"), (std::vector<std::wstring>{LR"(a"b)", L"c"}));
}

}  // namespace
}  // namespace sorami::win32
