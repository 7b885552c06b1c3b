#include "shell/fltk_mixer_watch.h"

#include <FL/Fl.H>

#include <utility>

namespace sorami {

FltkMixerWatch::FltkMixerWatch(AlsaMixerDriver& driver, std::function<void()> announced)
    : driver_(driver), announced_(std::move(announced)), generation_(driver.generation() + 1) {
  driver_.SetAnnouncementsWatched(true);
  FollowHandle();
  // A handle opened anew (after a server restart) brings new descriptors; the
  // check runs before FLTK's loops wait.
  Fl::add_check(&FltkMixerWatch::CheckHandle, this);
}

FltkMixerWatch::~FltkMixerWatch() {
  Fl::remove_check(&FltkMixerWatch::CheckHandle, this);
  Unwatch();
  driver_.SetAnnouncementsWatched(false);
}

void FltkMixerWatch::Unwatch() {
  for (const int fd : watched_) Fl::remove_fd(fd);
  watched_.clear();
}

void FltkMixerWatch::CheckHandle(void* self) {
  static_cast<FltkMixerWatch*>(self)->FollowHandle();
}

bool FltkMixerWatch::FollowHandle() {
  if (driver_.generation() == generation_) return false;
  generation_ = driver_.generation();
  Unwatch();
  for (const pollfd& fd : driver_.AnnouncementDescriptors()) {
    if ((fd.events & POLLIN) == 0) continue;
    Fl::add_fd(fd.fd, FL_READ, &FltkMixerWatch::Readable, this);
    watched_.push_back(fd.fd);
  }
  return true;
}

void FltkMixerWatch::Readable(int, void* self) {
  auto* watch = static_cast<FltkMixerWatch*>(self);
  // Taken in first, so the poll that the announcement may start reads the
  // new values, and the descriptor is drained.
  watch->driver_.TakeInAnnouncements();
  if (watch->announced_) watch->announced_();
}

}  // namespace sorami
