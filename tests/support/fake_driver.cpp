/*
 * Answers the mixer calls from the script, which is looked at afresh on each call, so a fault set
 * midway shows at once. Successful writes go back into the script, where later reads find them.
 */
#include "tests/support/fake_driver.h"

namespace sorami {

bool FakeMixerDriver::Open() {
  open_ = script_.hasDevice;
  return open_;
}

void FakeMixerDriver::Close() {
  open_ = false;
  ++closes_;
}

std::optional<VolumeRange> FakeMixerDriver::FindVolume() {
  if (!Reachable() || !script_.hasVolume) return std::nullopt;
  return VolumeRange{script_.volumeMin, script_.volumeMax};
}

bool FakeMixerDriver::FindMute() {
  return Reachable() && script_.hasMute;
}

bool FakeMixerDriver::ReadVolume(std::int32_t& value) {
  if (!Reachable() || script_.failReads || !script_.hasVolume) return false;
  value = script_.volume;
  return true;
}

bool FakeMixerDriver::ReadMute(bool& muted) {
  if (!Reachable() || script_.failReads || !script_.hasMute) return false;
  muted = script_.mute != 0;
  return true;
}

// Logs the attempt before failWrites is considered, so a refused write still shows in writes_; an
// unreachable device logs nothing.
bool FakeMixerDriver::Record(std::uint32_t controlId, std::int32_t value) {
  if (!Reachable()) return false;
  writes_.push_back({controlId, value});
  return !script_.failWrites;
}

bool FakeMixerDriver::WriteVolume(std::int32_t value) {
  // Record must come first: a write to an absent control is logged, yet fails and leaves the
  // volume unchanged.
  if (!Record(kVolumeId, value) || !script_.hasVolume) return false;
  script_.volume = value;
  return true;
}

bool FakeMixerDriver::WriteMute(bool muted) {
  if (!Record(kMuteId, muted ? 1 : 0) || !script_.hasMute) return false;
  script_.mute = muted ? 1 : 0;
  return true;
}

}  // namespace sorami
