// Which mixer driver the widget uses: the preferred one when it really works here.
#pragma once

#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

// Probes `preferred` once: opens device 0, finds the speakers line and its volume
// control, reads the value and writes the same value back. When every step
// succeeds the preferred driver is returned, otherwise the fallback. The probed
// driver is closed again either way, so the caller's MixerHandle::Open starts it
// from a clean state and stays the only owner of the open device.
std::unique_ptr<MixerDriver> ChooseMixerDriver(std::unique_ptr<MixerDriver> preferred,
                                               std::unique_ptr<MixerDriver> fallback);

}  // namespace sorami
