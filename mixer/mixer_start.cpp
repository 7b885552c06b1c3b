#include "mixer/mixer_start.h"

namespace sorami {

MixerStart StartMixer(MasterMixer& mixer, const StartWait& wait) {
  if (!mixer.mixerHandle.Open()) return {kMixerOpenFailedMessage};
  if (mixer.FindVolume()) return {};
  for (auto waited = std::chrono::milliseconds::zero(); mixer.DeviceLost() && waited < wait.limit;
       waited += wait.interval) {
    wait.sleep(wait.interval);
    // A driver that connects through its descriptors gets to take in what arrived.
    if (DescriptorAnnouncements* announcements =
            mixer.mixerHandle.driver().descriptorAnnouncements()) {
      announcements->ReadAnnouncements();
    }
    if (mixer.FindVolume()) return {};
  }
  return {kMasterControlFailedMessage};
}

}  // namespace sorami
