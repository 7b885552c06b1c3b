/*
 * Runs the mixer layer's start and turns its failure into a fatal report and an empty result.
 */
#include "core/mixer_entry.h"

namespace sorami {

std::optional<VolumeRange> StartMixer(MasterMixer& mixer, FatalReporter& fatal,
                                      const StartWait& wait) {
  const MixerStart start = StartMixer(mixer, wait);
  if (!start) {
    fatal.Fatal(start.fatalMessage);
    return std::nullopt;
  }
  return start.volume;
}

}  // namespace sorami
