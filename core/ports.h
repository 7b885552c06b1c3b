// The narrow seams between the portable widget logic and a platform layer.
// Everything here says what the core needs; nothing names a platform call.
#pragma once

#include <optional>
#include <string_view>

namespace sorami {

// Timer1: a repeating 500 ms poll timer. Start always begins a full new period.
class PollTimer {
 public:
  virtual ~PollTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

// The modal error box ("エラー", error icon, OK) after which the process ends.
// Texts are UTF-8. A real platform never returns from Fatal; the core returns
// at once after calling it anyway, so test doubles may simply record it.
class FatalReporter {
 public:
  virtual ~FatalReporter() = default;
  virtual void Fatal(std::string_view message) = 0;
};

}  // namespace sorami
