// The hover tip's text: which output the widget controls, its volume in
// percent and whether it is muted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorami {

// Names wider than this many columns (a wide character or emoji takes two)
// are cut and end in "…".
inline constexpr std::size_t kHoverNameColumns = 48;

// The volume as a whole percent of the range, rounded; a volume past the
// range's top (a sound server's amplification) shows as more than 100.
int VolumePercent(std::int32_t raw, std::int32_t min, std::int32_t max);

// "スピーカー — 47 %", muted "スピーカー — 47 % (ミュート中)"; without a name,
// "音量 — 47 %". The name is cleaned and cut as a menu row's is
// (OutputCaption): the tip's window title carries it too.
std::string HoverText(std::string_view outputName, int percent, bool muted);

// The microphone's tip: "マイク — 47 %", "(ミュート中)" as above, then the
// programs recording from it: "マイク — 47 % — 録音中: 会議, 録音機". Without a
// name, "マイク". Each program's name is cleaned and cut at
// kRecordingNameColumns; past kShownRecordings names, "ほか N 件".
inline constexpr std::size_t kRecordingNameColumns = 24;
inline constexpr std::size_t kShownRecordings = 3;
std::string InputHoverText(std::string_view inputName, int percent, bool muted,
                           const std::vector<std::string>& recordingPrograms);

}  // namespace sorami
