// The mixer as the program starts it: a start that fails ends in the fatal
// message.
#pragma once

#include <optional>
#include <string_view>

#include "core/ports.h"
#include "mixer/master_mixer.h"
#include "mixer/master_open.h"

namespace sorami {

// The user's messages when the mixer cannot serve the widget.
inline constexpr std::string_view kMixerOpenFailedMessage =
    "Mixerコントロールがオープンできません。";
inline constexpr std::string_view kMasterControlFailedMessage =
    "全般音量コントロールがオープンできません。";

// The master volume's range when the widget may load; otherwise nullopt,
// after the fatal message.
std::optional<VolumeRange> StartMixer(MasterMixer& mixer, FatalReporter& fatal,
                                      const StartWait& wait = {});

}  // namespace sorami
