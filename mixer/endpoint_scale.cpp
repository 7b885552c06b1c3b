/*
 * Scales by the same factor in both directions, with the ends answered before any arithmetic.
 */
#include "mixer/endpoint_scale.h"

#include <cmath>

namespace sorami {

std::int32_t EndpointScalarToValue(float scalar) {
  if (!(scalar > 0.0f)) return 0;  // also NaN
  if (scalar >= 1.0f) return kEndpointVolumeMax;
  // Halves go away from zero: 0.5f gives 32767.5, so 32768.
  return static_cast<std::int32_t>(std::lround(static_cast<double>(scalar) * kEndpointVolumeMax));
}

float ValueToEndpointScalar(std::int32_t value) {
  if (value <= 0) return 0.0f;
  if (value >= kEndpointVolumeMax) return 1.0f;
  return static_cast<float>(static_cast<double>(value) / kEndpointVolumeMax);
}

}  // namespace sorami
