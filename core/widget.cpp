#include "core/widget.h"

#include "mixer/mixer_start.h"

namespace sorami {

namespace {

// Stops the poll for the length of an operation and restarts it for a full
// period afterwards, so no poll moves the knob under the user's hand.
class PollPause {
 public:
  enum class After { Input, Tick };
  explicit PollPause(PollSchedule& timer, After after = After::Input)
      : timer_(timer), after_(after) {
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

bool Widget::ReportFatal() {
  fatal_.Fatal(kMasterControlFailedMessage);
  return false;
}

bool Widget::EndUnlessDeviceLost() {
  if (running_ && mixer_.DeviceLost()) return true;
  return ReportFatal();
}

bool Widget::RefreshFromMixer() {
  if (!mixer_.FindVolume()) return EndUnlessDeviceLost();
  mixer_.Read(state.volRaw);
  if (!mixer_.FindMute()) return EndUnlessDeviceLost();
  mixer_.Read(state.muteRaw);

  const PollInputs inputs{state.volRaw, state.muteRaw, state.volStep, options_.SmallKnob()};
  if (shownFrom_ == inputs) return true;

  state.level = LevelFromRaw(state.volRaw, state.volStep);
  display.levelText = LevelText(state.level);
  ShowLevelGlyph(state.level);
  ApplyKnobVariant();
  state.knobTop = KnobTopFromLevel(state.level);
  MoveKnob();
  ShowMuted(state.muteRaw != 0);
  shownFrom_ = inputs;
  return true;
}

void Widget::ShowLevelGlyph(float level) {
  DisplayTouched();
  for (int i = 0; i < kLevelCount; ++i) display.glyphVisible[i] = static_cast<float>(i) == level;
}

bool Widget::PollTick() {
  // A tick that comes while the last one lets the loop run (its fatal
  // message box) does not poll inside it.
  if (pollTimer_.ticking()) return true;
  const PollSchedule::Tick tick(pollTimer_);
  return Poll();
}

bool Widget::Poll() {
  PollPause pause(pollTimer_, PollPause::After::Tick);
  if (!RefreshFromMixer()) {
    pause.Cancel();
    return false;
  }
  return true;
}

void Widget::KnobPress(MouseButton button, float y) {
  if (button != MouseButton::Left) return;
  state.pressY = y;
  state.dragging = true;
}

bool Widget::KnobMove(float y) {
  PollPause pause(pollTimer_);
  if (!state.dragging) return true;
  if (!SetKnobTop(DraggedKnobTop(state.knobTop, y, state.pressY))) {
    pause.Cancel();
    return false;
  }
  return true;
}

void Widget::KnobRelease() {
  state.dragging = false;
}

bool Widget::MixerAnnounced() {
  if (!pollTimer_.TakesAnnouncementNow()) return true;
  return Poll();
}

bool Widget::Wheel(WheelStep step) {
  PollPause pause(pollTimer_);
  if (!SetKnobTop(WheelKnobTop(state.knobTop, step))) {
    pause.Cancel();
    return false;
  }
  return true;
}

bool Widget::MuteBoxClick(int index) {
  PollPause pause(pollTimer_);
  const bool found = mixer_.FindMute();
  if (!found && !EndUnlessDeviceLost()) {
    pause.Cancel();
    return false;
  }
  const bool mute = index == 0;  // the empty box is shown while the sound is on
  ShowMuted(mute);
  if (found && mixer_.Write(mute ? 1 : 0)) state.muteRaw = mute ? 1 : 0;
  return true;
}

void Widget::ApplyKnobVariant() {
  DisplayTouched();
  const KnobVariant variant = KnobVariantFor(options_.SmallKnob());
  display.knobImage = variant.size;
  state.knobLeft = variant.left;
}

void Widget::MoveKnob() {
  DisplayTouched();
  display.knobLeft = state.knobLeft;
  display.knobTop = state.knobTop;
}

void Widget::ShowMuted(bool muted) {
  DisplayTouched();
  display.muteBoxVisible[0] = !muted;
  display.muteBoxVisible[1] = muted;
}

bool Widget::SetKnobTop(float knobTop) {
  state.knobTop = knobTop;
  MoveKnob();
  state.level = LevelFromKnobTop(state.knobTop);
  display.levelText = LevelText(state.level);
  ShowLevelGlyph(state.level);
  return WriteLevel();
}

bool Widget::WriteLevel() {
  if (!mixer_.FindVolume()) return EndUnlessDeviceLost();
  // What the mixer holds now, as a poll would read it.
  const std::int32_t raw = RawFromLevel(state.level, state.volStep);
  if (mixer_.Write(raw)) state.volRaw = raw;
  return true;
}

}  // namespace sorami
