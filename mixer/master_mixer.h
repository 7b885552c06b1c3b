// The mixer handle, the control slot and the master-control routines.
#pragma once

#include <cstdint>
#include <memory>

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

// Nothing until the first lookup succeeds.
enum class MasterControl { Nothing, Volume, Mute };

// The one control slot: the control last found and its bounds (0 to 1 for
// the mute). A failed lookup leaves it as it was.
struct ControlSlot {
  MasterControl control = MasterControl::Nothing;
  VolumeRange range;
  bool operator==(const ControlSlot&) const = default;
};

inline constexpr VolumeRange kMuteRange{0, 1};

// mixerHandle and currentControl: every read and write acts on the control last found.
class MasterMixer {
 public:
  explicit MasterMixer(std::unique_ptr<MixerDriver> driver) : mixerHandle(std::move(driver)) {}

  bool FindVolume();
  bool FindMute();
  // On failure `value` is left untouched. The mute reads 0 (sound on) or 1.
  bool Read(std::int32_t& value);
  // Any non-zero value mutes.
  bool Write(std::int32_t value);
  bool DeviceLost() { return mixerHandle.IsOpen() && mixerHandle.driver().DeviceLost(); }

  MixerHandle mixerHandle;
  ControlSlot currentControl;
};

}  // namespace sorami
