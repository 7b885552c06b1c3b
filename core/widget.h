// The widget's control loop: the state that follows the mixer, the display
// model the window draws, and the operations its input and its timer drive.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/level_scale.h"
#include "core/option_menu.h"
#include "core/ports.h"
#include "mixer/master_mixer.h"

namespace sorami {

struct WidgetState {
  float level = 0;
  bool dragging = false;
  float pressY = 0;
  float knobLeft = 0;
  float knobTop = 0;
  std::int32_t volMin = 0;
  std::int32_t volMax = 0;
  std::int32_t volStep = 1;
  std::int32_t volRaw = 0;
  std::int32_t muteRaw = 0;
};

// What the window shows; a platform layer draws it and repaints what changed.
struct DisplayModel {
  KnobSize knobImage = KnobSize::Large;  // Picture1's image
  float knobLeft = 2;                    // Picture1's position
  float knobTop = kLowestKnobTop;
  std::array<bool, 2> muteBoxVisible{true, false};  // Picture2(0): sound on, (1): muted
  std::array<bool, kLevelCount> glyphVisible{};     // Picture3(i)
  std::string levelText = "00";                     // Label1, hidden

  bool operator==(const DisplayModel&) const = default;
};

enum class MouseButton { Left, Right, Middle };

class Widget {
 public:
  Widget(MasterMixer& mixer, const OptionMenu& options, PollTimer& timer1, FatalReporter& fatal)
      : mixer_(mixer), options_(options), timer1_(timer1), fatal_(fatal) {}

  // Each operation returns false when it ended in the fatal message.
  bool RefreshFromMixer();
  void ShowLevelGlyph(float level);
  bool PollTick();
  void KnobPress(MouseButton button, float y);
  bool KnobMove(float y);
  void KnobRelease();
  bool MouseWHEEL_Move(std::string_view direction);
  bool MuteBoxClick(int index);

  // Display helpers shared with the load sequence.
  void ApplyKnobVariant();
  void MoveKnob();
  void ShowMuted(bool muted);
  bool FailLookup();

  WidgetState state;
  DisplayModel display;

 private:
  // Moves the knob, shows the level it stands for and writes that level.
  bool SetKnobTop(float knobTop);
  bool WriteLevel();

  MasterMixer& mixer_;
  const OptionMenu& options_;
  PollTimer& timer1_;
  FatalReporter& fatal_;
};

}  // namespace sorami
