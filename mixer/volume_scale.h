// The linear mapping between a mixer element's own range and the standard
// volume range 0..65535 that the master routines present.
#pragma once

#include <cstdint>
#include <span>

namespace sorami {

inline constexpr std::int32_t kStandardVolumeMax = 65535;

// The element value for a standard value (clamped to 0..65535), rounded up so
// that reading it back never gives less than was written.
std::int64_t StandardToElement(std::int64_t standard, std::int64_t min, std::int64_t max);

// The standard value of an element value (clamped to [min, max]), rounded
// down. Reading back a written value gives that value whenever the element
// range is at least 65535 wide, and never less than it. A range with
// max <= min reads as 0 and writes min.
std::int32_t ElementToStandard(std::int64_t element, std::int64_t min, std::int64_t max);

// Scales element values CHANNELS (each at least MIN) so that the loudest
// becomes TARGET and each other keeps its share of it above MIN, rounded to
// the nearest: a write that keeps the balance. All become TARGET where every
// channel is at MIN.
void ScaleLoudestTo(std::span<std::int64_t> channels, std::int64_t target, std::int64_t min);

}  // namespace sorami
