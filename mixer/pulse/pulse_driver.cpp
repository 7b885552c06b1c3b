#include "mixer/pulse/pulse_driver.h"

#include <utility>

#include "mixer/pulse/server_socket.h"
#include "mixer/pulse/volume.h"

namespace sorami {

PulseMixerDriver::PulseMixerDriver(pa_subscription_mask_t events) : sink_(loop_, events) {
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
  return open_;
}

std::string PulseMixerDriver::DescribeFailure() const {
  if (open_) return "the sound server gave no master volume";
  const std::string why(sink_.failure());
  return "no sound server answered within 10 s (PulseAudio or PipeWire" +
         (why.empty() ? std::string() : ": " + why) + ")";
}

std::optional<VolumeRange> PulseMixerDriver::FindVolume() {
  if (!open_) return std::nullopt;
  ReadUnwatched();
  return VolumeRange{0, kPulseVolumeMax};
}

void PulseMixerDriver::Refresh() {
  if (open_) sink_.AskOnPollTick();
}

bool PulseMixerDriver::FindMute() {
  if (!open_) return false;
  ReadUnwatched();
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

bool PulseMixerDriver::ReadAnnouncements() {
  loop_.Iterate(PulseMainloop::Clock::duration::zero());
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

void PulseMixerDriver::ReadUnwatched() {
  if (announcements_ == nullptr) ReadAnnouncements();
}

// A descriptor is ready or a deadline due: whoever hears of changes reads
// what came (ReadAnnouncements) and polls; with nobody, the driver reads it
// itself, so that the descriptor is drained.
void PulseMixerDriver::Wake(WaitSet::Clock::time_point) {
  if (announcements_) {
    announcements_->Announce();
  } else {
    ReadAnnouncements();
  }
}

DriverCandidate MakePulseMixerDriver() {
  if (!SoundServerExpected()) {
    return std::string("no sound server is set up here (PulseAudio or PipeWire)");
  }
  return std::make_unique<PulseMixerDriver>();
}

}  // namespace sorami
