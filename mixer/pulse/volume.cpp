#include "mixer/pulse/volume.h"

#include <algorithm>

namespace sorami {

std::int32_t MasterVolume(const pa_cvolume& channels) {
  if (!pa_cvolume_valid(&channels)) return PA_VOLUME_MUTED;
  return static_cast<std::int32_t>(std::min(pa_cvolume_max(&channels), PA_VOLUME_NORM));
}

pa_cvolume ScaledTo(const pa_cvolume& channels, std::int32_t volume) {
  const auto target =
      static_cast<pa_volume_t>(std::clamp<std::int32_t>(volume, 0, kPulseVolumeMax));
  pa_cvolume scaled = channels;
  // The library leaves alone what it does not take for a volume; one channel then.
  if (!pa_cvolume_valid(&scaled)) return *pa_cvolume_set(&scaled, 1, target);
  return *pa_cvolume_scale(&scaled, target);
}

}  // namespace sorami
