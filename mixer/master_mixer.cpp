#include "mixer/master_mixer.h"

#include <utility>

namespace sorami {

MixerHandle::MixerHandle(std::unique_ptr<MixerDriver> driver) : driver_(std::move(driver)) {}

MixerHandle::~MixerHandle() {
  Close();
}

bool MixerHandle::Open() {
  open_ = driver_->Open();
  return open_;
}

void MixerHandle::Close() {
  if (open_) driver_->Close();
  open_ = false;
}

bool MasterMixer::FindVolume() {
  if (!mixerHandle.IsOpen()) return false;
  const std::optional<VolumeRange> range = mixerHandle.driver().FindVolume();
  if (!range) return false;
  currentControl = {MasterControl::Volume, *range};
  return true;
}

bool MasterMixer::FindMute() {
  if (!mixerHandle.IsOpen() || !mixerHandle.driver().FindMute()) return false;
  currentControl = {MasterControl::Mute, kMuteRange};
  return true;
}

bool MasterMixer::Read(std::int32_t& value) {
  if (!mixerHandle.IsOpen()) return false;
  MixerDriver& driver = mixerHandle.driver();
  switch (currentControl.control) {
    case MasterControl::Volume:
      return driver.ReadVolume(value);
    case MasterControl::Mute: {
      bool muted = false;
      if (!driver.ReadMute(muted)) return false;
      value = muted ? 1 : 0;
      return true;
    }
    case MasterControl::Nothing:
      break;
  }
  return false;
}

bool MasterMixer::Write(std::int32_t value) {
  if (!mixerHandle.IsOpen()) return false;
  MixerDriver& driver = mixerHandle.driver();
  switch (currentControl.control) {
    case MasterControl::Volume:
      return driver.WriteVolume(value);
    case MasterControl::Mute:
      return driver.WriteMute(value != 0);
    case MasterControl::Nothing:
      break;
  }
  return false;
}

}  // namespace sorami
