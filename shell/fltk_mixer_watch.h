// The mixer's announcements in FLTK's loop: when the sound server reports a
// change, the driver takes it in and the widget hears of it at once, instead
// of at the next poll.
#pragma once

#include <functional>
#include <vector>

#include "mixer/alsa_driver.h"
#include "shell/fltk_event_loop.h"

namespace sorami {

class FltkMixerWatch final : public LoopWatch {
 public:
  FltkMixerWatch(AlsaMixerDriver& driver, std::function<void()> announced);
  ~FltkMixerWatch() override;
  FltkMixerWatch(const FltkMixerWatch&) = delete;
  FltkMixerWatch& operator=(const FltkMixerWatch&) = delete;

  // The descriptors watched now; they follow the driver's handle.
  const std::vector<int>& watched() const { return watched_; }
  // Watches a new handle's descriptors in place of the old ones; the loop
  // calls it before it waits, so no closed descriptor is waited on.
  // True when the descriptors changed.
  bool FollowHandle();

  bool DescriptorsChanged() override { return FollowHandle(); }
  void AppendDescriptors(std::vector<pollfd>& watched) override {
    for (const int fd : watched_) watched.push_back({fd, POLLIN, 0});
  }
  // FLTK's wait reads what arrived, through the callbacks registered with it.
  bool Dispatch(std::span<const pollfd>) override { return false; }

 private:
  static void Readable(int fd, void* self);
  static void CheckHandle(void* self);
  void Unwatch();

  AlsaMixerDriver& driver_;
  std::function<void()> announced_;
  std::vector<int> watched_;
  unsigned generation_ = 0;
};

}  // namespace sorami
