#include "mixer/mixer_start.h"

namespace sorami {

MixerStart StartMixer(MasterMixer& mixer, const StartWait& wait) {
  if (!mixer.Open()) return {kMixerOpenFailedMessage, {}};
  if (const std::optional<VolumeRange> volume = mixer.FindVolume()) return {{}, *volume};
  for (auto waited = std::chrono::milliseconds::zero(); mixer.DeviceLost() && waited < wait.limit;
       waited += wait.interval) {
    wait.sleep(wait.interval);
    // A driver that connects through its descriptors gets to take in what arrived.
    if (DescriptorAnnouncements* announcements = mixer.descriptorAnnouncements()) {
      announcements->ReadAnnouncements();
    }
    if (const std::optional<VolumeRange> volume = mixer.FindVolume()) return {{}, *volume};
  }
  return {kMasterControlFailedMessage, {}};
}

}  // namespace sorami
