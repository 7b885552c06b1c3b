// What a start that ends in its fatal box says on standard error: one plain
// English line naming what was tried and why it failed.
#pragma once

#include <string>
#include <vector>

#include "mixer/driver_choice.h"
#include "mixer/mixer_driver.h"

namespace sorami {

// The line, once the start has failed: why each candidate passed over did
// not serve, then why the chosen driver did not.
std::string StartFailureLine(const std::vector<PassedOver>& passedOver, const MixerDriver& chosen);

}  // namespace sorami
