#include "mixer/pulse/pulse_driver.h"

#include <utility>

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
  ReadUnwatched();
  return VolumeRange{0, kPulseVolumeMax};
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

void PulseMixerDriver::WaitIn(WaitSet* waits, std::function<void()> announced) {
  watched_ = waits != nullptr;
  announced_ = std::move(announced);
  loop_.WaitIn(waits);
}

bool PulseMixerDriver::ReadAnnouncements() {
  loop_.Iterate(PulseMainloop::Clock::duration::zero());
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

void PulseMixerDriver::ReadUnwatched() {
  if (!watched_) ReadAnnouncements();
}

// Read first, so that the poll the announcement may start reads the new
// values, and the descriptor is drained.
void PulseMixerDriver::Wake(WaitSet::Clock::time_point) {
  if (ReadAnnouncements() && announced_) announced_();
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
