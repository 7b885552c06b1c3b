/*
 * Opens the master volume and returns its range, or reports the one fatal message that fits the
 * failure and returns nullopt, so the caller has nothing left to report.
 */
#include "core/mixer_start.h"

namespace sorami {

std::optional<VolumeRange> StartMixer(MasterMixer& mixer, FatalReporter& fatal,
                                      const StartWait& wait) {
  const MasterOpening opening = OpenMaster(mixer, wait);
  switch (opening.failure) {
    case OpenFailure::None:
      return opening.volume;
    case OpenFailure::NoDevice:
      fatal.Fatal(kMixerOpenFailedMessage);
      return std::nullopt;
    case OpenFailure::NoMasterVolume:
      break;
  }
  fatal.Fatal(kMasterControlFailedMessage);
  return std::nullopt;
}

}  // namespace sorami
