#include "mixer/pulse/volume.h"

#include <algorithm>

namespace sorami {

std::int32_t MasterVolume(const pa_cvolume& channels) {
  pa_volume_t loudest = PA_VOLUME_MUTED;
  for (unsigned c = 0; c < channels.channels && c < PA_CHANNELS_MAX; ++c) {
    loudest = std::max(loudest, channels.values[c]);
  }
  return static_cast<std::int32_t>(std::min<pa_volume_t>(loudest, PA_VOLUME_NORM));
}

pa_cvolume ScaledTo(const pa_cvolume& channels, std::int32_t volume) {
  const auto target =
      static_cast<std::uint64_t>(std::clamp<std::int32_t>(volume, 0, kPulseVolumeMax));
  pa_cvolume scaled = channels;
  scaled.channels =
      static_cast<std::uint8_t>(std::clamp<unsigned>(channels.channels, 1, PA_CHANNELS_MAX));
  std::uint64_t loudest = 0;
  for (unsigned c = 0; c < channels.channels && c < PA_CHANNELS_MAX; ++c) {
    loudest = std::max<std::uint64_t>(loudest, channels.values[c]);
  }
  for (unsigned c = 0; c < scaled.channels; ++c) {
    // Rounded to the nearest, so the loudest channel lands on the target exactly.
    const std::uint64_t value =
        loudest == 0 ? target : (channels.values[c] * target + loudest / 2) / loudest;
    scaled.values[c] = static_cast<pa_volume_t>(value);
  }
  return scaled;
}

}  // namespace sorami
