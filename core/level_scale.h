// The arithmetic that ties the raw volume, the level, the knob and the level text together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorami {

inline constexpr int kLevelCount = 21;  // levels 0 to 20
inline constexpr std::int32_t kLevelDivisor = 20;
inline constexpr float kTopAnchor = 24;      // knob top = 24 - level
inline constexpr float kHighestKnobTop = 4;  // level 20
inline constexpr float kLowestKnobTop = 24;  // level 0

enum class KnobSize { Small, Large };

// One wheel step: a notch away from the user (Up) or toward them (Down), or
// the middle button's Snap, which leaves the knob and writes its level again.
enum class WheelStep { Up, Down, Snap };

struct KnobVariant {
  KnobSize size;
  float left;
};

// Raw units per level, truncating. Never below 1: a control narrower than 20
// units would otherwise make every level read divide by zero.
std::int32_t VolumeStep(std::int32_t volMin, std::int32_t volMax);

// volMin is neither subtracted nor added: raw values count from zero.
float LevelFromRaw(std::int32_t raw, std::int32_t step);
std::int32_t RawFromLevel(float level, std::int32_t step);  // ties to even

float KnobTopFromLevel(float level);  // no clamping on this path
float LevelFromKnobTop(float knobTop);
// A top below 4 becomes 4, one above 24 becomes 24; 4 and 24 pass unchanged.
float ClampKnobTop(float knobTop);
// The knob keeps the grab offset: both y values are measured inside the knob.
float DraggedKnobTop(float knobTop, float pointerY, float pressY);
// Up raises the level by one, Down lowers it, Snap leaves it; then clamped.
float WheelKnobTop(float knobTop, WheelStep step);

// "0" and the level's decimal text, cut to the last two characters: "00".."20".
std::string LevelText(float level);
// The level glyph to show; none for a level outside 0 to 20 or between levels.
std::optional<int> VisibleGlyph(float level);
// The small image only when the small option is checked, the large one otherwise.
KnobVariant KnobVariantFor(bool smallKnobChecked);

}  // namespace sorami
