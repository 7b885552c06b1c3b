// What a start that ends in its fatal box says on standard error: one plain
// English line naming what was tried and why it failed, and nothing of ALSA's.
#pragma once

#include <string>

namespace sorami {

// From here on ALSA keeps its own complaints off standard error.
void SilenceAlsa();

// The line, once the drivers have been tried; DEVICE_OPENED tells a mixer
// without a master volume from none at all.
std::string StartFailureLine(bool deviceOpened);

}  // namespace sorami
