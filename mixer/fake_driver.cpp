/*
 * Answers mixer calls from the shared script instead of a sound device. Only the open state, the
 * count of closes and the log of writes belong to the driver; levels live in the script, so a
 * write shows in the next read and in the test's own copy. Lookups, reads and writes need a device
 * that is open and not lost.
 */
#include "mixer/fake_driver.h"

#include <cstring>

namespace sorami {

bool FakeMixerDriver::OpenDevice0() {
  open_ = script_.hasDevice;
  return open_;
}

void FakeMixerDriver::Close() {
  open_ = false;
  // Counts calls, also those made while nothing was open.
  ++closes_;
}

bool FakeMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (!open_ || script_.deviceLost || !script_.hasSpeakersLine ||
      componentType != kComponentTypeDstSpeakers)
    return false;
  lineId = kLineId;
  return true;
}

bool FakeMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                  MixerControl& control) {
  if (!open_ || script_.deviceLost || lineId != kLineId) return false;
  const bool volume = controlType == kControlTypeVolume && script_.hasVolume;
  const bool mute = controlType == kControlTypeMute && script_.hasMute;
  // CONTROL stays untouched when the script lacks the one asked for.
  if (!volume && !mute) return false;
  control.cbStruct = kSystemMixerControlSize;
  control.dwControlID = volume ? kVolumeId : kMuteId;
  control.dwControlType = controlType;
  control.cMultipleItems = 0;
  std::strcpy(control.szShortName, volume ? "Volume" : "Mute");
  std::strcpy(control.szName, volume ? "Master Volume" : "Master Mute");
  control.lMinimum = volume ? script_.volumeMin : 0;
  control.lMaximum = volume ? script_.volumeMax : 1;
  return true;
}

bool FakeMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  if (!open_ || script_.deviceLost || script_.failReads) return false;
  if (controlId == kVolumeId && script_.hasVolume) {
    value = script_.volume;
    return true;
  }
  if (controlId == kMuteId && script_.hasMute) {
    value = script_.mute;
    return true;
  }
  return false;
}

bool FakeMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  if (!open_ || script_.deviceLost) return false;
  // Logged before the outcome is known: writes() also holds those refused by failWrites or for an
  // unknown id, but none tried while closed or lost.
  writes_.push_back({controlId, value});
  if (script_.failWrites) return false;
  if (controlId == kVolumeId && script_.hasVolume) {
    // Kept as given, not clamped to volumeMin and volumeMax.
    script_.volume = value;
    return true;
  }
  if (controlId == kMuteId && script_.hasMute) {
    script_.mute = value;
    return true;
  }
  return false;
}

}  // namespace sorami
