// Which mixer driver the widget uses: the first candidate that works here.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

// Makes one candidate; nullptr when this system has no such driver.
using MixerDriverFactory = std::function<std::unique_ptr<MixerDriver>()>;

// Tries the candidates in order. Each but the last is probed once: it opens,
// finds the master volume, reads it and writes the same value back. A
// candidate is taken when every step succeeds, or when a step fails while
// the driver reports its device lost (no output device yet: the start waits
// for it). Otherwise the next one is tried; the last is taken unprobed, for
// the start to report what it lacks. A probed driver is closed again, so the
// caller's MasterMixer::Open starts it from a clean state and stays the only
// owner of the open device. nullptr only when no candidate could be made.
std::unique_ptr<MixerDriver> ChooseMixerDriver(const std::vector<MixerDriverFactory>& candidates);

}  // namespace sorami
