// The wait of a ppoll(2) as a timespec: what is left of a span, and zero for
// one already over (a deadline passed while the loop was busy).
#pragma once

#include <chrono>
#include <ctime>

namespace sorami {

inline timespec PollWait(std::chrono::nanoseconds span) {
  if (span <= span.zero()) return {};
  const auto nanoseconds = span.count();
  return {static_cast<std::time_t>(nanoseconds / 1'000'000'000),
          static_cast<long>(nanoseconds % 1'000'000'000)};
}

}  // namespace sorami
