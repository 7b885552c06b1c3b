// The endpoint's scalar level (0.0 to 1.0) as a mixer volume value (0 to 65535).
#pragma once

#include <cstdint>

namespace sorami {

inline constexpr std::int32_t kEndpointVolumeMax = 65535;

// Rounded, so a value written through ValueToEndpointScalar reads back unchanged
// despite the single-precision scalar. Out-of-range or NaN scalars are clamped.
std::int32_t EndpointScalarToValue(float scalar);

// value / 65535, clamped to [0, 1]: an endpoint refuses scalars outside that range.
float ValueToEndpointScalar(std::int32_t value);

}  // namespace sorami
