/*
 * Serves the mixer's calls from the state device_ holds, which changes as loop_ runs the server
 * connection's callbacks. Open runs the loop until the default device is known; afterwards
 * ReadAnnouncements runs it without waiting, called by whoever listens or by the driver itself.
 * Reads, writes and lookups refuse until Open has succeeded.
 */
#include "mixer/pulse/pulse_driver.h"

#include <utility>

#include "mixer/pulse/server_socket.h"
#include "mixer/pulse/volume.h"

namespace sorami {

PulseMixerDriver::PulseMixerDriver(DeviceKind kind, pa_subscription_mask_t events)
    : device_(loop_, kind, events) {
  device_.OnChanged([this] { changed_ = true; });
}

bool PulseMixerDriver::Open() {
  if (!device_.known()) {
    device_.Connect();
    const auto until = PulseMainloop::Clock::now() + kServerPatience;
    while (!device_.known()) {
      // Worked out anew each round, as Iterate returns after any event: if 4 s have gone, the next
      // wait is at most 6 s.
      const auto left = until - PulseMainloop::Clock::now();
      if (left <= left.zero()) break;
      loop_.Iterate(left);
    }
  }
  open_ = device_.known();
  return open_;
}

std::string PulseMixerDriver::DescribeFailure() const {
  if (open_) return "the sound server gave no master volume";
  const std::string why(device_.failure());
  // The 10 s repeats kServerPatience, so the two change together. A reason "x" ends the text with
  // "PipeWire: x)"; an empty one leaves out the colon.
  return "no sound server answered within 10 s (PulseAudio or PipeWire" +
         (why.empty() ? std::string() : ": " + why) + ")";
}

std::optional<VolumeRange> PulseMixerDriver::FindVolume() {
  if (!open_) return std::nullopt;
  ReadUnwatched();
  return VolumeRange{0, kPulseVolumeMax};
}

void PulseMixerDriver::Refresh() {
  if (open_) device_.AskOnPollTick();
}

bool PulseMixerDriver::FindMute() {
  if (!open_) return false;
  ReadUnwatched();
  return true;
}

bool PulseMixerDriver::ReadVolume(std::int32_t& value) {
  // On false the caller's value is left untouched.
  if (!open_) return false;
  value = device_.volume();
  return true;
}

bool PulseMixerDriver::WriteVolume(std::int32_t value) {
  return open_ && device_.SetVolume(value);
}

bool PulseMixerDriver::ReadMute(bool& muted) {
  if (!open_) return false;
  muted = device_.muted();
  return true;
}

bool PulseMixerDriver::WriteMute(bool muted) {
  return open_ && device_.SetMute(muted);
}

bool PulseMixerDriver::ReadAnnouncements() {
  loop_.Iterate(PulseMainloop::Clock::duration::zero());
  // Taken and cleared together, so several changes since the last call count as one, including
  // those noted while Open waited.
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

void PulseMixerDriver::ReadUnwatched() {
  // The result is dropped: with no listener, only the refreshed state matters.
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

DriverCandidate MakePulseMixerDriver(DeviceKind kind) {
  // The candidate is either a driver or, as here, the text saying why there is none.
  if (!SoundServerExpected()) {
    return std::string("no sound server is set up here (PulseAudio or PipeWire)");
  }
  return std::make_unique<PulseMixerDriver>(kind);
}

}  // namespace sorami
