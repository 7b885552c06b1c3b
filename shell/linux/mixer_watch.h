// The mixer's announcements in FLTK's loop: when the sound server reports a
// change, the driver takes it in and the widget hears of it at once, instead
// of at the next poll.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "mixer/mixer_driver.h"

namespace sorami {

class FltkMixerWatch {
 public:
  // A driver without announcements (nullptr) is only polled: nothing is watched.
  FltkMixerWatch(DescriptorAnnouncements* announcements, std::function<void()> announced);
  ~FltkMixerWatch();
  FltkMixerWatch(const FltkMixerWatch&) = delete;
  FltkMixerWatch& operator=(const FltkMixerWatch&) = delete;

  // The descriptors watched now, with their events; they follow the driver's handle.
  const std::vector<AnnouncementDescriptor>& watched() const { return watched_; }
  // Watches a new handle's descriptors in place of the old ones; the loop
  // calls it before it waits, so no closed descriptor is waited on.
  // True when the descriptors changed.
  bool FollowHandle();
  // How long the loop may sleep before the driver wants TakeIn called anyway.
  std::optional<std::int64_t> MillisecondsToWait() const;
  // The loop's wait ran out for the driver's own timer: let it take in.
  void TakeIn();

 private:
  static void Ready(int fd, void* self);
  static void CheckHandle(void* self);
  static void Due(void* self);
  void Unwatch();

  DescriptorAnnouncements* announcements_;
  std::function<void()> announced_;
  std::vector<AnnouncementDescriptor> watched_;
  unsigned generation_ = 0;
};

}  // namespace sorami
