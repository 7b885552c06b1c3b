#include "core/mixer_entry.h"

namespace sorami {

bool StartMixer(MasterMixer& mixer, FatalReporter& fatal, const StartWait& wait) {
  const MixerStart start = StartMixer(mixer, wait);
  if (!start) fatal.Fatal(start.fatalMessage);
  return static_cast<bool>(start);
}

}  // namespace sorami
