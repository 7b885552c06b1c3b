// The mixer handle, the control slot and the four master-control routines.
#pragma once

#include <cstdint>
#include <memory>

#include "mixer/mixer_control.h"
#include "mixer/mixer_driver.h"

namespace sorami {

// An open mixer device; closes it once, at Close or at the end of its life.
class MixerHandle {
 public:
  explicit MixerHandle(std::unique_ptr<MixerDriver> driver);
  ~MixerHandle();
  MixerHandle(const MixerHandle&) = delete;
  MixerHandle& operator=(const MixerHandle&) = delete;

  bool Open();
  void Close();
  bool IsOpen() const { return open_; }
  MixerDriver& driver() { return *driver_; }

 private:
  std::unique_ptr<MixerDriver> driver_;
  bool open_ = false;
};

bool FindMasterVolume(MixerHandle& mixer, MixerControl& control, std::uint32_t componentType);
bool FindMasterMute(MixerHandle& mixer, MixerControl& control, std::uint32_t componentType);
// On failure `value` is left untouched.
bool ReadControlValue(MixerHandle& mixer, const MixerControl& control, std::int32_t& value);
bool WriteControlValue(MixerHandle& mixer, const MixerControl& control, std::int32_t value);

// mixerHandle and currentControl: every read and write acts on the control last found.
struct MasterMixer {
  explicit MasterMixer(std::unique_ptr<MixerDriver> driver) : mixerHandle(std::move(driver)) {}
  MixerHandle mixerHandle;
  MixerControl currentControl{};

  bool FindVolume() {
    return FindMasterVolume(mixerHandle, currentControl, kComponentTypeDstSpeakers);
  }
  bool FindMute() { return FindMasterMute(mixerHandle, currentControl, kComponentTypeDstSpeakers); }
  bool Read(std::int32_t& value) { return ReadControlValue(mixerHandle, currentControl, value); }
  bool Write(std::int32_t value) { return WriteControlValue(mixerHandle, currentControl, value); }
  bool DeviceLost() { return mixerHandle.IsOpen() && mixerHandle.driver().DeviceLost(); }
};

}  // namespace sorami
