/*
 * Builds the hover tip from the mixer's output name and the widget's volume, range and mute state.
 * WidgetApp::HoverText gathers these, VolumePercent scales the raw volume, and the free HoverText
 * joins the cleaned name and the tail.
 */
#include "core/hover_text.h"

#include <cstdio>

#include "core/utf8.h"
#include "core/widget_app.h"

namespace sorami {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

void AppendShownName(std::string& out, std::string_view name) {
  std::size_t characters = 0;
  while (!name.empty()) {
    // Tested only while bytes remain, so a name of exactly 48 characters stays whole and a 49th
    // brings the ellipsis.
    if (characters == kHoverNameLimit) {
      out += kEllipsis;
      return;
    }
    const std::size_t length = Utf8CharacterLength(name);
    if (length == 0) {
      out += kReplacement;
      // Skipping a single byte keeps the loop moving and lets the next valid character be found.
      name.remove_prefix(1);
    } else {
      const unsigned char first = static_cast<unsigned char>(name[0]);
      // A line break or tab in a name would break the tip's one line.
      const bool control = length == 1 && (first < 0x20 || first == 0x7F);
      out.append(control ? std::string_view(" ") : name.substr(0, length));
      name.remove_prefix(length);
    }
    ++characters;
  }
}

}  // namespace

int VolumePercent(std::int32_t raw, std::int32_t min, std::int32_t max) {
  if (max <= min || raw <= min) return 0;
  // Subtracting as doubles avoids 32-bit overflow on a wide range.
  const double share = (static_cast<double>(raw) - min) / (static_cast<double>(max) - min);
  return static_cast<int>(share * 100 + 0.5);
}

std::string HoverText(std::string_view outputName, int percent, bool muted) {
  std::string text;
  if (outputName.empty()) {
    text = "音量";
  } else {
    AppendShownName(text, outputName);
  }
  // The longest tail takes 37 bytes with its terminator: 5 for the dash and spaces, 11 for the
  // number, 2 for the percent sign, 18 for the mute note.
  char tail[40];
  std::snprintf(tail, sizeof tail, " — %d %%%s", percent, muted ? " (ミュート中)" : "");
  return text += tail;
}

std::string WidgetApp::HoverText() const {
  const VolumeRange range = widget_.volumeRange();
  return sorami::HoverText(mixer_.OutputName(),
                           VolumePercent(widget_.volume(), range.min, range.max), widget_.muted());
}

}  // namespace sorami
