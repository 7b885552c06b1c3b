// The mixer as the program's entry starts it: a start that fails ends in the
// fatal message.
#pragma once

#include "core/ports.h"
#include "mixer/master_mixer.h"
#include "mixer/mixer_start.h"

namespace sorami {

// True when the widget may load; otherwise the fatal message was shown.
bool StartMixer(MasterMixer& mixer, FatalReporter& fatal, const StartWait& wait = {});

}  // namespace sorami
