#include "mixer/pulse/pulse_driver.h"

#include <poll.h>

#include <cerrno>

#include "mixer/pulse/server_socket.h"
#include "mixer/pulse/volume.h"

namespace sorami {

namespace {

// Set once, at the start, by the driver that did not serve.
std::string& StartProblem() {
  static std::string problem;
  return problem;
}

}  // namespace

PulseMixerDriver::PulseMixerDriver() {
  sink_.OnChanged([this] { changed_ = true; });
}

bool PulseMixerDriver::Open() {
  if (!sink_.known()) {
    sink_.Connect();
    const auto until = PulseMainloop::Clock::now() + kServerPatience;
    while (!sink_.known()) {
      const auto left = until - PulseMainloop::Clock::now();
      if (left <= left.zero()) break;
      loop_.Iterate(left);
    }
  }
  open_ = sink_.known();
  if (!open_) {
    const std::string why(sink_.failure());
    StartProblem() = "no sound server answered within 10 s (PulseAudio or PipeWire" +
                     (why.empty() ? std::string() : ": " + why) + ")";
  }
  return open_;
}

std::optional<VolumeRange> PulseMixerDriver::FindVolume() {
  if (!open_) return std::nullopt;
  TakeInUnwatched();
  return VolumeRange{0, kPulseVolumeMax};
}

bool PulseMixerDriver::FindMute() {
  if (!open_) return false;
  TakeInUnwatched();
  return true;
}

bool PulseMixerDriver::ReadVolume(std::int32_t& value) {
  if (!open_) return false;
  value = sink_.volume();
  return true;
}

bool PulseMixerDriver::WriteVolume(std::int32_t value) {
  return open_ && sink_.SetVolume(value);
}

bool PulseMixerDriver::ReadMute(bool& muted) {
  if (!open_) return false;
  muted = sink_.muted();
  return true;
}

bool PulseMixerDriver::WriteMute(bool muted) {
  return open_ && sink_.SetMute(muted);
}

std::span<const AnnouncementDescriptor> PulseMixerDriver::Descriptors() const {
  if (describedFor_ != loop_.generation()) {
    descriptors_.clear();
    // The loop's own list is built lazily; building it changes nothing it shows.
    for (const pollfd& fd : const_cast<PulseMainloop&>(loop_).descriptors()) {
      descriptors_.push_back({fd.fd, fd.events});
    }
    describedFor_ = loop_.generation();
  }
  return descriptors_;
}

std::optional<std::int64_t> PulseMixerDriver::MillisecondsToWait() const {
  const std::optional<PulseMainloop::Clock::time_point> due = loop_.deadline();
  if (!due) return std::nullopt;
  const auto left = *due - PulseMainloop::Clock::now();
  if (left <= left.zero()) return 0;
  // Rounded up, so that the wait never ends just before the timer is due.
  return std::chrono::ceil<std::chrono::milliseconds>(left).count();
}

bool PulseMixerDriver::TakeIn() {
  const std::span<const pollfd> own = loop_.descriptors();
  polled_.assign(own.begin(), own.end());
  int ready = 0;
  do {
    ready = poll(polled_.data(), polled_.size(), 0);
  } while (ready < 0 && errno == EINTR);
  loop_.Dispatch(ready > 0 ? std::span<const pollfd>(polled_) : std::span<const pollfd>());
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

void PulseMixerDriver::TakeInUnwatched() {
  if (!watched_) TakeIn();
}

std::unique_ptr<MixerDriver> MakePulseMixerDriver() {
  if (!SoundServerExpected()) {
    StartProblem() = "no sound server is set up here (PulseAudio or PipeWire)";
    return nullptr;
  }
  return std::make_unique<PulseMixerDriver>();
}

std::string PulseStartProblem() {
  return StartProblem();
}

}  // namespace sorami
