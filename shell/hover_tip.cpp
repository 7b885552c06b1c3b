/*
 * Runs the tip as a small state machine: moves restart the delay, its end shows the tip, and Quiet
 * ignores moves until PointerLeft returns it to Away.
 */
#include "shell/hover_tip.h"

namespace sorami {

void HoverTip::PointerMoved() {
  switch (phase_) {
    case Phase::Away:
    case Phase::Waiting:
      // The delay counts from the pointer's last move: it must rest.
      phase_ = Phase::Waiting;
      window_.StartHoverDelay();
      break;
    case Phase::Shown:
    case Phase::Quiet:
      break;
  }
}

void HoverTip::PointerLeft() {
  Hide();
  phase_ = Phase::Away;
}

void HoverTip::Interrupt() {
  Hide();
  phase_ = Phase::Quiet;
}

void HoverTip::DelayElapsed() {
  // A timer that fires after the pointer left or a press came is ignored.
  if (phase_ != Phase::Waiting) return;
  phase_ = Phase::Shown;
  shownText_ = text_(context_);
  window_.ShowTip(shownText_);
}

void HoverTip::RefreshShown() {
  std::string now = text_(context_);
  if (now == shownText_) return;
  shownText_ = std::move(now);
  window_.ShowTip(shownText_);
}

// Reads the old phase, so callers change phase_ only afterwards.
void HoverTip::Hide() {
  if (phase_ == Phase::Waiting) window_.StopHoverDelay();
  if (phase_ == Phase::Shown) window_.HideTip();
}

}  // namespace sorami
