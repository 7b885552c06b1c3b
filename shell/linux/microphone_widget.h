// The microphone's widget as its own process on the X display: it owns the
// selection SORAMI_MICROPHONE_S<screen> while it runs, which is how the
// output's widget knows that it runs, asks it to close, and how a second one
// knows not to start.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ports.h"
#include "platform/linux/wait_set.h"

// Xlib's types by what they are, so that this header brings no X macros
// (None, Status, Bool) into the files that include it.
struct _XDisplay;

namespace sorami {

using XWindowId = unsigned long;
using XAtomId = unsigned long;

// The selection's name on DISPLAY's default screen.
std::string MicrophoneSelectionName(_XDisplay* display);

// The microphone process's hold on the selection. It keeps a display
// connection and an unmapped window of its own for it, so the toolkit, which
// takes any selection event for its clipboard's, never sees them: the hold
// lasts as long as the process, and ends with it however it ends.
class MicrophoneClaim final : private Waiter {
 public:
  enum class Result {
    Claimed,        // this process is the microphone's widget
    HeldElsewhere,  // another one runs: this one ends without touching anything
    NoDisplay,      // nothing to claim on; the window's own start says why
  };

  MicrophoneClaim() = default;
  ~MicrophoneClaim();
  MicrophoneClaim(const MicrophoneClaim&) = delete;
  MicrophoneClaim& operator=(const MicrophoneClaim&) = delete;

  // Checks and takes the selection in one step, with the server grabbed, so
  // that of two started at once only one runs.
  Result Claim();

  // From now on the output's widget's close request (WM_DELETE_WINDOW in a
  // WM_PROTOCOLS message to the owner window, as a window manager's close)
  // runs CLOSE, from the program's wait and FLTK's nested ones alike.
  void CloseOn(WaitSet& waits, std::function<void()> close);

 private:
  void Wake(MonotonicClock::time_point now) override;

  _XDisplay* display_ = nullptr;
  XWindowId window_ = 0;
  XAtomId protocols_ = 0;
  XAtomId deleteWindow_ = 0;
  WaitSet* waits_ = nullptr;
  std::function<void()> close_;
};

// The output's widget's side, on FLTK's display connection: whether the
// microphone's widget runs, and starting and closing it.
class XMicrophoneWidget final : public MicrophoneWidget, private Waiter {
 public:
  // Started children are reaped from WAITS as they end.
  explicit XMicrophoneWidget(WaitSet& waits);
  ~XMicrophoneWidget();
  XMicrophoneWidget(const XMicrophoneWidget&) = delete;
  XMicrophoneWidget& operator=(const XMicrophoneWidget&) = delete;

  bool Running() override;
  // This very executable (/proc/self/exe, even when its file was replaced)
  // with the launch option, SORAMI_BESIDE set to BESIDE, the standard streams
  // shared and no other descriptor.
  bool Open(PixelPoint beside) override;
  void Close() override;

 private:
  struct Child {
    pid_t pid;
    int pidfd;  // -1 where the kernel has none: reaped at the next look instead
  };
  void Wake(MonotonicClock::time_point now) override;
  void Reap();
  void DescribeChildren();
  XWindowId Owner();

  WaitSet& waits_;
  XAtomId selection_ = 0;
  std::vector<Child> children_;
};

}  // namespace sorami
