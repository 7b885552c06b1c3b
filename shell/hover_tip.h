// When the tip that names the output shows and goes. It shows once the pointer
// has rested on the widget for the desktop's hover delay, follows what the
// widget shows while it is up, and goes when the pointer leaves or a press,
// the menu or a drag starts; after those it waits for the pointer to leave
// and come back. Nothing of it runs while the pointer is away.
#pragma once

#include <string>
#include <string_view>

namespace sorami {

// The window layer's part: the delay's timer and the tip's window, which
// lies beside the widget, never over it, and on the screen.
class TipWindow {
 public:
  virtual ~TipWindow() = default;
  // Starts the hover delay again from now; HoverTip::DelayElapsed follows.
  virtual void StartHoverDelay() = 0;
  virtual void StopHoverDelay() = 0;
  // Shows the tip with this text, or gives the tip that shows a new text.
  virtual void ShowTip(std::string_view text) = 0;
  virtual void HideTip() = 0;
};

class HoverTip {
 public:
  // What the tip says now, asked of `context` (a plain function: the Windows
  // build stays small).
  using TextSource = std::string (*)(const void* context);

  HoverTip(TipWindow& window, TextSource text, const void* context)
      : window_(window), text_(text), context_(context) {}
  ~HoverTip() = default;
  HoverTip(const HoverTip&) = delete;
  HoverTip& operator=(const HoverTip&) = delete;

  // The pointer moved over the widget with no button held.
  void PointerMoved();
  void PointerLeft();
  // A press, the menu or a drag starts.
  void Interrupt();
  void DelayElapsed();
  // Something the text tells may have changed; inline, as each poll tick asks.
  void Refresh() {
    if (phase_ == Phase::Shown) RefreshShown();
  }

  bool shown() const { return phase_ == Phase::Shown; }
  bool waiting() const { return phase_ == Phase::Waiting; }

 private:
  void RefreshShown();
  enum class Phase { Away, Waiting, Shown, Quiet };
  void Hide();

  TipWindow& window_;
  TextSource text_;
  const void* context_;
  Phase phase_ = Phase::Away;
  std::string shownText_;
};

}  // namespace sorami
