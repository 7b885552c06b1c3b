// The one control slot and the values the mixer routines speak.
#pragma once

#include <cstdint>

namespace sorami {

inline constexpr std::uint32_t kComponentTypeDstSpeakers = 4;     // MIXERLINE_COMPONENTTYPE_DST_SPEAKERS
inline constexpr std::uint32_t kControlTypeVolume = 0x50030001u;  // MIXERCONTROL_CONTROLTYPE_VOLUME
inline constexpr std::uint32_t kControlTypeMute = 0x20010002u;    // MIXERCONTROL_CONTROLTYPE_MUTE

// Layout of the system's MIXERCONTROLA plus one spare word, as the program declares it.
struct MixerControl {
  std::uint32_t cbStruct;
  std::uint32_t dwControlID;
  std::uint32_t dwControlType;
  std::uint32_t fdwControl;
  std::uint32_t cMultipleItems;
  char szShortName[16];
  char szName[64];
  std::int32_t lMinimum;
  std::int32_t lMaximum;
  std::uint32_t reserved[11];  // ten filled by the system, the last left zero
};
static_assert(sizeof(MixerControl) == 152);

// The system's own MIXERCONTROLA size: what cbStruct and cbmxctrl must say,
// since a mixer refuses the 152 of the slot with MMSYSERR_INVALPARAM.
inline constexpr std::uint32_t kSystemMixerControlSize = 148;

}  // namespace sorami
