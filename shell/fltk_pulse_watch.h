// The sound server's connection in the widget's loops: the main loop polls
// its descriptors with the X connection and runs it directly; FLTK's own
// loops (the start, menus, the about box) reach it through FLTK's callbacks.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "mixer/pulse_mainloop.h"
#include "shell/fltk_event_loop.h"

namespace sorami {

class FltkPulseWatch final : public LoopWatch {
 public:
  explicit FltkPulseWatch(PulseMainloop& loop);
  ~FltkPulseWatch() override;
  FltkPulseWatch(const FltkPulseWatch&) = delete;
  FltkPulseWatch& operator=(const FltkPulseWatch&) = delete;

  bool DescriptorsChanged() override { return loop_.generation() != appended_; }
  void AppendDescriptors(std::vector<pollfd>& watched) override;
  std::optional<MonotonicClock::time_point> deadline() override;
  bool Dispatch(std::span<const pollfd> polled) override {
    loop_.Dispatch(polled);
    return true;
  }

 private:
  // Before each of FLTK's waits: its descriptors and next timer follow the
  // connection's.
  static void Check(void* self);
  static void Readable(int fd, void* self);
  static void Due(void* self);
  void RunReady();

  PulseMainloop& loop_;
  unsigned appended_ = 0;
  unsigned registered_ = 0;
  std::vector<int> registeredFds_;
  std::vector<pollfd> polled_;
};

}  // namespace sorami
