// The mixer as the program's entry starts it: a start that fails ends in the
// fatal message.
#pragma once

#include <optional>

#include "core/ports.h"
#include "mixer/master_mixer.h"
#include "mixer/mixer_start.h"

namespace sorami {

// The master volume's range when the widget may load; otherwise nullopt,
// after the fatal message.
std::optional<VolumeRange> StartMixer(MasterMixer& mixer, FatalReporter& fatal,
                                      const StartWait& wait = {});

}  // namespace sorami
