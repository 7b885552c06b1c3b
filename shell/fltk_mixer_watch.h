// The mixer's announcements in FLTK's loop: when the sound server reports a
// change, the driver takes it in and the widget hears of it at once, instead
// of at the next poll.
#pragma once

#include <functional>
#include <vector>

#include "mixer/alsa_driver.h"

namespace sorami {

class FltkMixerWatch {
 public:
  FltkMixerWatch(AlsaMixerDriver& driver, std::function<void()> announced);
  ~FltkMixerWatch();
  FltkMixerWatch(const FltkMixerWatch&) = delete;
  FltkMixerWatch& operator=(const FltkMixerWatch&) = delete;

  // The descriptors watched now; they follow the driver's handle.
  const std::vector<int>& watched() const { return watched_; }
  // Watches a new handle's descriptors in place of the old ones; the loop
  // calls it before it waits, so no closed descriptor is waited on.
  // True when the descriptors changed.
  bool FollowHandle();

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
