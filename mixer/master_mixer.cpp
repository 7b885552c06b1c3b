/*
 * Passes each call on to the driver only when the device is open and, for reads and writes, once a
 * lookup has found that control, so callers go through Open, then FindVolume or FindMute, then the
 * rest.
 */
#include "mixer/master_mixer.h"

#include <utility>

namespace sorami {

MasterMixer::MasterMixer(std::unique_ptr<MixerDriver> driver) : driver_(std::move(driver)) {}

MasterMixer::~MasterMixer() {
  Close();
}

bool MasterMixer::Open() {
  open_ = driver_->Open();
  return open_;
}

void MasterMixer::Close() {
  // Makes a second Close harmless, such as the destructor's after an explicit one.
  if (open_) driver_->Close();
  open_ = false;
  volumeFound_ = false;
  muteFound_ = false;
}

std::optional<VolumeRange> MasterMixer::FindVolume() {
  if (!open_) return std::nullopt;
  const std::optional<VolumeRange> range = driver_->FindVolume();
  // Only Close clears this: a later lookup that finds nothing still lets reads and writes through
  // to the driver.
  if (range) volumeFound_ = true;
  return range;
}

bool MasterMixer::FindMute() {
  if (!open_ || !driver_->FindMute()) return false;
  muteFound_ = true;
  return true;
}

std::optional<std::int32_t> MasterMixer::ReadVolume() {
  std::int32_t value = 0;
  if (!open_ || !volumeFound_ || !driver_->ReadVolume(value)) return std::nullopt;
  return value;
}

bool MasterMixer::WriteVolume(std::int32_t value) {
  return open_ && volumeFound_ && driver_->WriteVolume(value);
}

std::optional<bool> MasterMixer::ReadMute() {
  bool muted = false;
  // An optional holding false means unmuted, while nullopt means no answer, so test for a value
  // before using it.
  if (!open_ || !muteFound_ || !driver_->ReadMute(muted)) return std::nullopt;
  return muted;
}

bool MasterMixer::WriteMute(bool muted) {
  return open_ && muteFound_ && driver_->WriteMute(muted);
}

}  // namespace sorami
