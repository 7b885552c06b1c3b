#include "mixer/mixer_start.h"

namespace sorami {

bool StartMixer(MasterMixer& mixer, FatalReporter& fatal) {
  if (!mixer.mixerHandle.Open()) {
    fatal.Fatal(kMixerOpenFailedMessage);
    return false;
  }
  if (!mixer.FindVolume()) {
    fatal.Fatal(kMasterControlFailedMessage);
    return false;
  }
  return true;
}

}  // namespace sorami
