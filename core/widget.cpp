#include "core/widget.h"

#include "core/mixer_start.h"

namespace sorami {

namespace {

// Stops the poll for the length of an operation and restarts it for a full
// period afterwards, so no poll moves the knob under the user's hand.
class PollPause {
 public:
  enum class After { Input, Tick };
  explicit PollPause(PollSchedule& timer, After after = After::Input)
      : timer_(timer), after_(after) {
    // Also marks the schedule as not running, so an announcement that arrives during the operation
    // is held back.
    timer_.Stop();
  }
  ~PollPause() {
    if (cancelled_) return;
    if (after_ == After::Tick) {
      timer_.StartAfterTick();
    } else {
      timer_.StartAfterInput();
    }
  }
  PollPause(const PollPause&) = delete;
  PollPause& operator=(const PollPause&) = delete;
  // After a fatal message the process is over: nothing starts again.
  void Cancel() { cancelled_ = true; }

 private:
  PollSchedule& timer_;
  After after_;
  bool cancelled_ = false;
};

}  // namespace

// The constant false lets callers write AwaitingDevice() || ReportFatal(): true while a lost
// device is waited for, false once the message was shown.
bool Widget::ReportFatal() {
  fatal_.Fatal(kMasterControlFailedMessage);
  return false;
}

bool Widget::RefreshFromMixer() {
  if (!mixer_.FindVolume()) return AwaitingDevice() || ReportFatal();
  if (const std::optional<std::int32_t> volume = mixer_.ReadVolume()) volume_ = *volume;
  if (!mixer_.FindMute()) return AwaitingDevice() || ReportFatal();
  if (const std::optional<bool> muted = mixer_.ReadMute()) muted_ = *muted;

  // Only the microphone's face shows it; the output's display stays as it was.
  const bool onAir = display_.microphone && mixer_.Recording();
  const PollInputs inputs{volume_, muted_, volumeStep_, options_.SmallKnob(), onAir};
  if (shownFrom_ == inputs) return true;

  display_.onAir = onAir;
  level_ = LevelFromRaw(volume_, volumeStep_);
  display_.levelText = LevelText(level_);
  ShowLevelGlyph(level_);
  ApplyKnobVariant();
  knobTop_ = KnobTopFromLevel(level_);
  MoveKnob();
  ShowMuted(muted_);
  shownFrom_ = inputs;
  return true;
}

bool Widget::Restore(float level, bool muted) {
  if (!mixer_.FindVolume()) return ReportFatal();
  level_ = level;
  mixer_.WriteVolume(RawFromLevel(level_, volumeStep_));
  ApplyKnobVariant();
  knobTop_ = KnobTopFromLevel(level_);
  MoveKnob();

  if (!mixer_.FindMute()) return ReportFatal();
  ShowMuted(muted);
  mixer_.WriteMute(muted);
  return true;
}

bool Widget::MuteForExit() {
  if (!mixer_.FindMute()) return AwaitingDevice() || ReportFatal();
  mixer_.WriteMute(true);
  return true;
}

void Widget::ShowLevelGlyph(float level) {
  DisplayTouched();
  for (int i = 0; i < kLevelCount; ++i) display_.glyphVisible[i] = static_cast<float>(i) == level;
}

bool Widget::PollTick() {
  // A tick that comes while the last one lets the loop run (its fatal
  // message box) does not poll inside it.
  if (schedule_.ticking()) return true;
  const PollSchedule::Tick tick(schedule_);
  mixer_.Refresh();
  return Poll();
}

bool Widget::Poll() {
  PollPause pause(schedule_, PollPause::After::Tick);
  schedule_.Polled();
  if (!RefreshFromMixer()) {
    pause.Cancel();
    return false;
  }
  return true;
}

void Widget::KnobPress(MouseButton button, float y) {
  if (button != MouseButton::Left) return;
  pressY_ = y;
  dragging_ = true;
}

bool Widget::KnobMove(float y) {
  // Stands before the dragging check, so a move without a drag also begins a new poll period.
  PollPause pause(schedule_);
  if (!dragging_) return true;
  if (!SetKnobTop(DraggedKnobTop(knobTop_, y, pressY_))) {
    pause.Cancel();
    return false;
  }
  return true;
}

void Widget::KnobRelease() {
  dragging_ = false;
}

bool Widget::MixerAnnounced() {
  if (schedule_.TakesAnnouncementNow()) return Poll();
  schedule_.Held();
  return true;
}

bool Widget::OutputChosen() {
  schedule_.Chose();
  return !schedule_.HeldAnnouncementDue() || Poll();
}

bool Widget::RestartPollingAfterInput() {
  schedule_.StartAfterInput();
  return !schedule_.HeldAnnouncementDue() || Poll();
}

bool Widget::Wheel(WheelStep step) {
  PollPause pause(schedule_);
  if (!SetKnobTop(WheelKnobTop(knobTop_, step))) {
    pause.Cancel();
    return false;
  }
  return true;
}

bool Widget::MuteBoxClick(int index) {
  PollPause pause(schedule_);
  const bool found = mixer_.FindMute();
  if (!found && !AwaitingDevice()) {
    pause.Cancel();
    return ReportFatal();
  }
  const bool mute = index == 0;  // the empty box is shown while the sound is on
  ShowMuted(mute);
  if (found && mixer_.WriteMute(mute)) muted_ = mute;
  return true;
}

// Sets only the picture and knobLeft_; MoveKnob must follow to bring the new left edge into the
// display.
void Widget::ApplyKnobVariant() {
  DisplayTouched();
  const KnobVariant variant = KnobVariantFor(options_.SmallKnob());
  display_.knobImage = variant.size;
  knobLeft_ = variant.left;
}

void Widget::MoveKnob() {
  DisplayTouched();
  display_.knobLeft = knobLeft_;
  display_.knobTop = knobTop_;
}

void Widget::ShowMuted(bool muted) {
  DisplayTouched();
  display_.muteBoxVisible[0] = !muted;
  display_.muteBoxVisible[1] = muted;
}

bool Widget::SetKnobTop(float knobTop) {
  knobTop_ = knobTop;
  MoveKnob();
  level_ = LevelFromKnobTop(knobTop_);
  display_.levelText = LevelText(level_);
  ShowLevelGlyph(level_);
  return WriteLevel();
}

bool Widget::WriteLevel() {
  if (!mixer_.FindVolume()) return AwaitingDevice() || ReportFatal();
  // What the mixer holds now, as a poll would read it.
  const std::int32_t raw = RawFromLevel(level_, volumeStep_);
  if (mixer_.WriteVolume(raw)) volume_ = raw;
  return true;
}

}  // namespace sorami
