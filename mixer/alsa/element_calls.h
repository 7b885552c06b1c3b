// ALSA's simple-element calls for one direction: the playback side of an
// element for the output, the capture side for the input. The driver speaks
// through these, so that one driver serves both.
#pragma once

#include <alsa/asoundlib.h>

namespace sorami {

struct AlsaElementCalls {
  const char* preferredName;  // the element tried first; else the first with a volume
  int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
  int (*hasVolume)(snd_mixer_elem_t*);
  int (*hasVolumeJoined)(snd_mixer_elem_t*);
  int (*hasSwitch)(snd_mixer_elem_t*);
  int (*volumeRange)(snd_mixer_elem_t*, long*, long*);
  int (*getVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*);
  int (*getSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int*);
  int (*setVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long);
  int (*setVolumeAll)(snd_mixer_elem_t*, long);
  int (*setSwitchAll)(snd_mixer_elem_t*, int);
};

// The speakers line: the Master element's playback side, and no other.
inline constexpr AlsaElementCalls kAlsaPlayback{
    "Master",
    &snd_mixer_selem_has_playback_channel,
    &snd_mixer_selem_has_playback_volume,
    &snd_mixer_selem_has_playback_volume_joined,
    &snd_mixer_selem_has_playback_switch,
    &snd_mixer_selem_get_playback_volume_range,
    &snd_mixer_selem_get_playback_volume,
    &snd_mixer_selem_get_playback_switch,
    &snd_mixer_selem_set_playback_volume,
    &snd_mixer_selem_set_playback_volume_all,
    &snd_mixer_selem_set_playback_switch_all,
};

// The recording level: the Capture element's capture side, or where a card
// has none, its first element with a capture volume (a "Mic", a "Digital").
inline constexpr AlsaElementCalls kAlsaCapture{
    "Capture",
    &snd_mixer_selem_has_capture_channel,
    &snd_mixer_selem_has_capture_volume,
    &snd_mixer_selem_has_capture_volume_joined,
    &snd_mixer_selem_has_capture_switch,
    &snd_mixer_selem_get_capture_volume_range,
    &snd_mixer_selem_get_capture_volume,
    &snd_mixer_selem_get_capture_switch,
    &snd_mixer_selem_set_capture_volume,
    &snd_mixer_selem_set_capture_volume_all,
    &snd_mixer_selem_set_capture_switch_all,
};

}  // namespace sorami
