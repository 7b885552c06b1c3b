// A shell command for tests that drive the sound servers' own tools (pactl,
// parecord, amixer): its exit status and everything it wrote.
#pragma once

#include <cstdio>
#include <string>

namespace sorami::testing {

struct ShellRun {
  int status;
  std::string out;
};

inline ShellRun Shell(const std::string& command) {
  ShellRun run{-1, {}};
  // pactl translates its answers; the tests parse the untranslated ones.
  FILE* pipe = popen(("LC_ALL=C " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

}  // namespace sorami::testing
