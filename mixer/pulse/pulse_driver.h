// The mixer seam over the sound server's client library: the output device
// is the server's default sink as it is now, its volume and mute the sink's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mixer/mixer_driver.h"
#include "mixer/pulse/default_sink.h"
#include "mixer/pulse/mainloop.h"

namespace sorami {

class PulseMixerDriver final : public MixerDriver, public DescriptorAnnouncements {
 public:
  // How long Open waits for the server to answer.
  static constexpr std::chrono::seconds kServerPatience{10};

  PulseMixerDriver();

  // Connects and waits up to kServerPatience for the server to say which
  // sink is its default (or that it has none); false when it did not answer.
  // Once it has, the connection stays, and Close and Open again cost nothing.
  bool Open() override;
  void Close() override { open_ = false; }
  // The server's range: 0 to its normal volume (100 %), whether or not a sink is there.
  std::optional<VolumeRange> FindVolume() override;
  bool FindMute() override;
  // What the server last announced: no call to it.
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // No server, or one without a sink: the display stays, writes are dropped.
  bool DeviceLost() const override { return open_ && !sink_.hasSink(); }
  DescriptorAnnouncements* descriptorAnnouncements() override { return this; }

  std::span<const AnnouncementDescriptor> Descriptors() const override;
  unsigned Generation() const override { return loop_.generation(); }
  std::optional<std::int64_t> MillisecondsToWait() const override;
  bool TakeIn() override;
  void SetWatched(bool watched) override { watched_ = watched; }

  const PulseDefaultSink& sink() const { return sink_; }

 private:
  // Outside a loop that watches the descriptors, a lookup takes in what arrived.
  void TakeInUnwatched();

  PulseMainloop loop_;  // outlives the connection that runs on it
  PulseDefaultSink sink_{loop_};
  bool open_ = false;
  bool watched_ = false;
  bool changed_ = false;
  mutable std::vector<AnnouncementDescriptor> descriptors_;
  mutable unsigned describedFor_ = 0;
  std::vector<pollfd> polled_;
};

// The driver where this session is meant to have a sound server; nullptr
// where none is set up, so that ALSA serves at once.
std::unique_ptr<MixerDriver> MakePulseMixerDriver();

// What the sound-server driver found at the start when it did not serve, for
// the line a failed start writes ("no sound server answered within 10 s ...").
std::string PulseStartProblem();

}  // namespace sorami
