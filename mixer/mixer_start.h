// The start of the process: open device 0 and make sure the master volume is there.
#pragma once

#include <string_view>

#include "core/ports.h"
#include "mixer/master_mixer.h"

namespace sorami {

inline constexpr std::string_view kMixerOpenFailedMessage = "Mixerコントロールがオープンできません。";
inline constexpr std::string_view kMasterControlFailedMessage = "全般音量コントロールがオープンできません。";

// True when the widget may load: the device is open and the slot holds the
// master volume control. Otherwise the matching fatal message was shown.
bool StartMixer(MasterMixer& mixer, FatalReporter& fatal);

}  // namespace sorami
