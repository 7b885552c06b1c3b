#include "shell/linux/mixer_watch.h"

#include <FL/Fl.H>
#include <poll.h>

#include <utility>

namespace sorami {

FltkMixerWatch::FltkMixerWatch(DescriptorAnnouncements* announcements,
                               std::function<void()> announced)
    : announcements_(announcements), announced_(std::move(announced)) {
  if (!announcements_) return;
  generation_ = announcements_->Generation() + 1;
  announcements_->SetWatched(true);
  FollowHandle();
  // A handle opened anew (after a server restart) brings new descriptors; the
  // check runs before FLTK's loops wait.
  Fl::add_check(&FltkMixerWatch::CheckHandle, this);
}

FltkMixerWatch::~FltkMixerWatch() {
  if (!announcements_) return;
  Fl::remove_check(&FltkMixerWatch::CheckHandle, this);
  Fl::remove_timeout(&FltkMixerWatch::Due, this);
  Unwatch();
  announcements_->SetWatched(false);
}

void FltkMixerWatch::Unwatch() {
  for (const AnnouncementDescriptor& d : watched_) Fl::remove_fd(d.fd);
  watched_.clear();
}

// Before each of FLTK's waits (menus, the about box, the fatal box): the
// driver's descriptors, and its own timer as a timeout.
void FltkMixerWatch::CheckHandle(void* self) {
  auto& watch = *static_cast<FltkMixerWatch*>(self);
  watch.FollowHandle();
  Fl::remove_timeout(&FltkMixerWatch::Due, self);
  if (const std::optional<std::int64_t> wait = watch.MillisecondsToWait()) {
    Fl::add_timeout(static_cast<double>(*wait) / 1000.0, &FltkMixerWatch::Due, self);
  }
}

void FltkMixerWatch::Due(void* self) {
  static_cast<FltkMixerWatch*>(self)->TakeIn();
}

bool FltkMixerWatch::FollowHandle() {
  if (!announcements_ || announcements_->Generation() == generation_) return false;
  generation_ = announcements_->Generation();
  Unwatch();
  for (const AnnouncementDescriptor& d : announcements_->Descriptors()) {
    const int when = ((d.events & POLLIN) ? FL_READ : 0) | ((d.events & POLLOUT) ? FL_WRITE : 0);
    if (when == 0) continue;
    Fl::add_fd(d.fd, when, &FltkMixerWatch::Ready, this);
    watched_.push_back(d);
  }
  return true;
}

std::optional<std::int64_t> FltkMixerWatch::MillisecondsToWait() const {
  return announcements_ ? announcements_->MillisecondsToWait() : std::nullopt;
}

void FltkMixerWatch::TakeIn() {
  // Taken in first, so the poll that the announcement may start reads the
  // new values, and the descriptor is drained.
  if (announcements_ && announcements_->TakeIn() && announced_) announced_();
}

void FltkMixerWatch::Ready(int, void* self) {
  static_cast<FltkMixerWatch*>(self)->TakeIn();
}

}  // namespace sorami
