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

// What the window shows; a platform layer draws it and repaints what changed.
struct DisplayModel {
  KnobSize knobImage = KnobSize::Large;  // the knob's picture
  float knobLeft = 2;                    // the knob's place
  float knobTop = kLowestKnobTop;
  std::array<bool, 2> muteBoxVisible{true, false};  // [0] empty box: sound on; [1] ticked: muted
  std::array<bool, kLevelCount> glyphVisible{};     // the level number's picture, per level
  std::string levelText = "00";                     // the two-digit level text; never drawn
  // The microphone's widget: its own face, which turns as a whole while
  // muted, and shows "on air" while a program records from the input.
  bool microphone = false;
  bool onAir = false;

  bool operator==(const DisplayModel&) const = default;
};

enum class MouseButton { Left, Right, Middle };

class Widget {
 public:
  // `volumeRange`: the master volume's range as the start found it.
  Widget(MasterMixer& mixer, VolumeRange volumeRange, const OptionMenu& options,
         PollTimer& pollTimer, FatalReporter& fatal, DeviceKind kind = DeviceKind::Output)
      : mixer_(mixer),
        options_(options),
        schedule_(pollTimer),
        fatal_(fatal),
        volumeRange_(volumeRange),
        volumeStep_(VolumeStep(volumeRange.min, volumeRange.max)) {
    display_.microphone = kind == DeviceKind::Input;
  }

  // Each operation returns false when it ended in the fatal message.

  // Reads the volume and the mute and shows them: the load's first look and
  // every poll's.
  bool RefreshFromMixer();
  // At the load: writes a remembered level and mute state and moves the knob
  // and the box to them. The level number keeps what the load read until the
  // next poll. A lookup that fails here is fatal.
  bool Restore(float level, bool muted);
  // At the exit: mutes, unless a lost sound server leaves nothing to mute.
  bool MuteForExit();

  // From the end of the load sequence on, a sound server that is gone is
  // waited for: lookups that fail then keep the display and drop the write.
  void EnterRunning() { running_ = true; }

  // The poll timer, as the load, a background press and the exit drive it.
  void StartPolling() { schedule_.StartAfterTick(); }
  void StopPolling() { schedule_.Stop(); }
  // False when a held announcement's poll ended in the fatal message.
  bool RestartPollingAfterInput();

  // The poll timer's tick, from the platform's repeating timer.
  bool PollTick();
  // The mixer announced an outside change: poll now unless the poll rule
  // holds it back, in which case the poll timer's next tick shows it.
  bool MixerAnnounced();
  // The user chose an output in the menu: its announcements show at once,
  // also one that came while the menu or the request held them.
  bool OutputChosen();
  void KnobPress(MouseButton button, float y);
  bool KnobMove(float y);
  void KnobRelease();
  bool Wheel(WheelStep step);
  bool MuteBoxClick(int index);

  const DisplayModel& display() const { return display_; }
  // Counts the display's changes: the same count, the same display.
  std::uint64_t displayRevision() const { return displayRevision_; }
  const PollSchedule& schedule() const { return schedule_; }
  // The level the knob stands for; 21 above the top step of an uneven range.
  float level() const { return level_; }
  bool dragging() const { return dragging_; }
  // The master volume as last read, in the mixer's units.
  std::int32_t volume() const { return volume_; }
  // The mixer's units per level.
  std::int32_t volumeStep() const { return volumeStep_; }
  VolumeRange volumeRange() const { return volumeRange_; }
  // The mute as last read or written.
  bool muted() const { return muted_; }

 private:
  // Moves the knob, shows the level it stands for and writes that level.
  bool SetKnobTop(float knobTop);
  // A poll between a stop and a start of the poll timer.
  bool Poll();
  bool WriteLevel();
  void ShowLevelGlyph(float level);
  void ApplyKnobVariant();
  void MoveKnob();
  void ShowMuted(bool muted);
  void DisplayTouched() {
    shownFrom_.reset();
    ++displayRevision_;
  }
  // Once running, a device that is lost makes a failed lookup mean "not
  // now": the operation goes on without the mixer.
  bool AwaitingDevice() const { return running_ && mixer_.DeviceLost(); }
  // A lookup failed where nothing waits for the device: the fatal message; false.
  bool ReportFatal();

  // What the display was last computed from by a poll; a poll that reads the
  // same recomputes and redraws nothing. Cleared by any other display change.
  struct PollInputs {
    std::int32_t volume;
    bool muted;
    std::int32_t volumeStep;
    bool smallKnob;
    bool onAir;
    bool operator==(const PollInputs&) const = default;
  };

  MasterMixer& mixer_;
  const OptionMenu& options_;
  PollSchedule schedule_;
  FatalReporter& fatal_;
  DisplayModel display_;
  std::uint64_t displayRevision_ = 0;
  float level_ = 0;
  bool dragging_ = false;
  float pressY_ = 0;
  float knobLeft_ = 0;
  float knobTop_ = 0;
  VolumeRange volumeRange_;
  std::int32_t volumeStep_;
  std::int32_t volume_ = 0;
  bool muted_ = false;
  bool running_ = false;
  std::optional<PollInputs> shownFrom_;
};

}  // namespace sorami
