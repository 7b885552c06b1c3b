#include "mixer/master_open.h"

namespace sorami {

MasterOpening OpenMaster(MasterMixer& mixer, const StartWait& wait) {
  if (!mixer.Open()) return {OpenFailure::NoDevice, {}};
  if (const std::optional<VolumeRange> volume = mixer.FindVolume()) return {{}, *volume};
  for (auto waited = std::chrono::milliseconds::zero(); mixer.DeviceLost() && waited < wait.limit;
       waited += wait.interval) {
    wait.sleep(wait.interval);
    // A driver that connects through its descriptors gets to take in what arrived.
    mixer.Refresh();
    mixer.ReadAnnouncements();
    if (const std::optional<VolumeRange> volume = mixer.FindVolume()) return {{}, *volume};
  }
  return {OpenFailure::NoMasterVolume, {}};
}

}  // namespace sorami
