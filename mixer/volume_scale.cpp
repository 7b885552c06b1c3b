#include "mixer/volume_scale.h"

#include <algorithm>
#include <cmath>

namespace sorami {

namespace {

constexpr std::uint64_t kStandardSpan = kStandardVolumeMax;

// Width of the element range; 0 for a degenerate one. Unsigned, so that any
// pair of 64-bit bounds fits.
std::uint64_t Span(std::int64_t min, std::int64_t max) {
  return max > min ? static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min) : 0;
}

// ceil(standard * span / 65535), split into quotient and remainder of the
// span so that no product overflows 64 bits even for the widest range.
std::uint64_t OffsetOf(std::uint64_t standard, std::uint64_t span) {
  const std::uint64_t whole = span / kStandardSpan;
  const std::uint64_t rest = span % kStandardSpan;
  return standard * whole + (standard * rest + kStandardSpan - 1) / kStandardSpan;
}

}  // namespace

std::int64_t StandardToElement(std::int64_t standard, std::int64_t min, std::int64_t max) {
  const std::uint64_t span = Span(min, max);
  const auto x =
      static_cast<std::uint64_t>(std::clamp<std::int64_t>(standard, 0, kStandardVolumeMax));
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(min) + OffsetOf(x, span));
}

std::int32_t ElementToStandard(std::int64_t element, std::int64_t min, std::int64_t max) {
  const std::uint64_t span = Span(min, max);
  if (span == 0) return 0;
  const std::uint64_t offset =
      static_cast<std::uint64_t>(std::clamp(element, min, max)) - static_cast<std::uint64_t>(min);
  // floor(offset * 65535 / span), found as the largest standard value whose
  // element offset does not exceed this one: the exact inverse of the write
  // rounding, free of overflow for any range.
  std::uint64_t low = 0, high = kStandardSpan;
  while (low < high) {
    const std::uint64_t mid = (low + high + 1) / 2;
    if (OffsetOf(mid, span) <= offset) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

void ScaleLoudestTo(std::span<std::int64_t> channels, std::int64_t target, std::int64_t min) {
  std::int64_t loudest = min;
  for (const std::int64_t v : channels) loudest = std::max(loudest, v);
  const long double above = static_cast<long double>(target) - static_cast<long double>(min);
  const long double loudestAbove =
      static_cast<long double>(loudest) - static_cast<long double>(min);
  for (std::int64_t& v : channels) {
    if (loudest <= min || v >= loudest) {
      v = target;
      continue;
    }
    // Long double holds every product of two element offsets exactly enough.
    const long double share =
        (static_cast<long double>(v) - static_cast<long double>(min)) / loudestAbove;
    v = min + static_cast<std::int64_t>(std::llround(std::max(share, 0.0L) * above));
  }
}

}  // namespace sorami
