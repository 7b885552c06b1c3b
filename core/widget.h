// The widget's control loop: the state that follows the mixer, the display
// model the window draws, and the operations its input and its timer drive.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/level_scale.h"
#include "core/option_menu.h"
#include "core/poll_schedule.h"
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
  KnobSize knobImage = KnobSize::Large;  // the knob's picture
  float knobLeft = 2;                    // the knob's place
  float knobTop = kLowestKnobTop;
  std::array<bool, 2> muteBoxVisible{true, false};  // [0] empty box: sound on; [1] ticked: muted
  std::array<bool, kLevelCount> glyphVisible{};     // the level number's picture, per level
  std::string levelText = "00";                     // the two-digit level text; never drawn

  bool operator==(const DisplayModel&) const = default;
};

enum class MouseButton { Left, Right, Middle };

class Widget {
 public:
  Widget(MasterMixer& mixer, const OptionMenu& options, PollTimer& pollTimer, FatalReporter& fatal)
      : mixer_(mixer), options_(options), pollTimer_(pollTimer), fatal_(fatal) {}

  // From the end of the load sequence on, a sound server that is gone is
  // waited for: lookups that fail then keep the display and drop the write.
  void EnterRunning() { running_ = true; }

  // The mixer announced an outside change: poll now unless the poll rule
  // holds it back, in which case the poll timer's next tick shows it.
  bool MixerAnnounced();

  // Each operation returns false when it ended in the fatal message.
  bool RefreshFromMixer();
  void ShowLevelGlyph(float level);
  // The poll timer's tick, from the platform's repeating timer.
  bool PollTick();
  void KnobPress(MouseButton button, float y);
  bool KnobMove(float y);
  void KnobRelease();
  bool Wheel(WheelStep step);
  bool MuteBoxClick(int index);

  // Display helpers shared with the load sequence.
  void ApplyKnobVariant();
  void MoveKnob();
  void ShowMuted(bool muted);
  // A lookup failed at the start: the fatal message; false.
  bool ReportFatal();
  // A lookup failed: true when the operation just ends quietly (the device
  // is lost while running), false after the fatal message.
  bool EndUnlessDeviceLost();

  PollSchedule& schedule() { return pollTimer_; }

  WidgetState state;
  DisplayModel display;

 private:
  // Moves the knob, shows the level it stands for and writes that level.
  bool SetKnobTop(float knobTop);
  // A poll between a stop and a start of the poll timer.
  bool Poll();
  bool WriteLevel();
  void DisplayTouched() { shownFrom_.reset(); }

  // What the display was last computed from by a poll; a poll that reads the
  // same recomputes and redraws nothing. Cleared by any other display change.
  struct PollInputs {
    std::int32_t volRaw, muteRaw, volStep;
    bool smallKnob;
    bool operator==(const PollInputs&) const = default;
  };

  MasterMixer& mixer_;
  const OptionMenu& options_;
  PollSchedule pollTimer_;
  FatalReporter& fatal_;
  bool running_ = false;
  std::optional<PollInputs> shownFrom_;
};

}  // namespace sorami
