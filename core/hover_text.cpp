#include "core/hover_text.h"

#include <cstdio>

#include "core/output_caption.h"

namespace sorami {

int VolumePercent(std::int32_t raw, std::int32_t min, std::int32_t max) {
  if (max <= min || raw <= min) return 0;
  // Widened before subtracting, so a range that spans the whole 32-bit scale cannot overflow.
  const double share = (static_cast<double>(raw) - min) / (static_cast<double>(max) - min);
  // Adding 0.5 before the cast rounds to nearest, as the share is positive here: 30000 of 0 to
  // 65535 is 45.78, which becomes 46.
  return static_cast<int>(share * 100 + 0.5);
}

namespace {

std::string NameLevelAndMute(std::string_view name, std::string_view unnamed, int percent,
                             bool muted) {
  // A name of nothing but controls that go says nothing either.
  std::string text = OutputCaption(name, kHoverNameColumns);
  if (text.empty()) text = unnamed;
  char tail[40];
  std::snprintf(tail, sizeof tail, " — %d %%%s", percent, muted ? " (ミュート中)" : "");
  return text += tail;
}

}  // namespace

std::string HoverText(std::string_view outputName, int percent, bool muted) {
  return NameLevelAndMute(outputName, "音量", percent, muted);
}

std::string InputHoverText(std::string_view inputName, int percent, bool muted,
                           const std::vector<std::string>& recordingPrograms) {
  std::string text = NameLevelAndMute(inputName, "マイク", percent, muted);
  if (recordingPrograms.empty()) return text;
  text += " — 録音中: ";
  std::size_t shown = 0;
  for (const std::string& program : recordingPrograms) {
    if (shown == kShownRecordings) break;
    std::string name = OutputCaption(program, kRecordingNameColumns);
    if (name.empty()) name = "?";
    if (shown++ > 0) text += ", ";
    text += name;
  }
  // With five programs, three are named and this adds the remaining 2.
  if (recordingPrograms.size() > shown) {
    char more[48];
    std::snprintf(more, sizeof more, " ほか %zu 件", recordingPrograms.size() - shown);
    text += more;
  }
  return text;
}

}  // namespace sorami
