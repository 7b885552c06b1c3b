/*
 * Serves one fixed line with two controls, volume and mute, out of the state that the sink object
 * holds. WaitForServer runs the main loop until that state is known, and OpenDevice0 succeeds only
 * from then on. The lookups hand out the ids that ReadValue and WriteValue take, and all four fail
 * while the driver is not open.
 */
#include "mixer/pulse_driver.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mixer/pulse_volume.h"

namespace sorami {

namespace {

template <std::size_t N>
void CopyName(char (&to)[N], std::string_view name) {
  // The last byte is kept for the terminator, so a longer name is cut: an array of 16 takes at
  // most 15 characters.
  const std::size_t n = std::min(name.size(), N - 1);
  std::memcpy(to, name.data(), n);
  to[n] = '\0';
}

MixerControl MakeControl(bool volume) {
  MixerControl control{};
  control.cbStruct = kSystemMixerControlSize;
  control.dwControlID = volume ? PulseMixerDriver::kVolumeId : PulseMixerDriver::kMuteId;
  control.dwControlType = volume ? kControlTypeVolume : kControlTypeMute;
  CopyName(control.szShortName, "Master");
  CopyName(control.szName, volume ? "Master Volume" : "Master Mute");
  control.lMinimum = 0;
  control.lMaximum = volume ? kPulseVolumeMax : 1;
  return control;
}

}  // namespace

bool PulseMixerDriver::WaitForServer(std::chrono::milliseconds patience) {
  sink_.Connect();
  const auto until = PulseMainloop::Clock::now() + patience;
  while (!sink_.known()) {
    // Worked out anew each round, because one iteration may end before the sink is known; the
    // rounds together thus stay within one deadline.
    const auto left = until - PulseMainloop::Clock::now();
    if (left <= left.zero()) return false;
    loop_.Iterate(left);
  }
  return true;
}

bool PulseMixerDriver::OpenDevice0() {
  open_ = sink_.known();
  return open_;
}

bool PulseMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (!open_ || componentType != kComponentTypeDstSpeakers) return false;
  lineId = kLineId;
  return true;
}

bool PulseMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                   MixerControl& control) {
  if (!open_ || lineId != kLineId) return false;
  if (controlType == kControlTypeVolume) {
    control = MakeControl(true);
    return true;
  }
  if (controlType == kControlTypeMute) {
    control = MakeControl(false);
    return true;
  }
  return false;
}

// What the server last announced: no call to it.
bool PulseMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  if (!open_) return false;
  if (controlId == kVolumeId) {
    value = sink_.volume();
    return true;
  }
  if (controlId == kMuteId) {
    value = sink_.muted() ? 1 : 0;
    return true;
  }
  return false;
}

bool PulseMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  if (!open_) return false;
  if (controlId == kVolumeId) return sink_.SetVolume(value);
  // Any nonzero value mutes, so 5 acts like 1, while ReadValue reports only 0 or 1.
  if (controlId == kMuteId) return sink_.SetMute(value != 0);
  return false;
}

}  // namespace sorami
