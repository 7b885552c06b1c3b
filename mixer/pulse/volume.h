// The sink's channel volumes as the widget sees them: one master volume in
// the server's range 0..PA_VOLUME_NORM (100 %), and writes that keep the
// balance between the channels; the client library's own arithmetic.
#pragma once

#include <pulse/volume.h>

#include <cstdint>

namespace sorami {

inline constexpr std::int32_t kPulseVolumeMax = PA_VOLUME_NORM;

// The loudest channel, as the server itself reports a sink's volume; above
// 100 % it reads as 100 %.
std::int32_t MasterVolume(const pa_cvolume& channels);

// CHANNELS scaled so that the loudest is VOLUME (clamped to 0..100 %) and the
// others keep their share of it; all channels at VOLUME where none had any.
pa_cvolume ScaledTo(const pa_cvolume& channels, std::int32_t volume);

}  // namespace sorami
