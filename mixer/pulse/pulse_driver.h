// The mixer seam over the sound server's client library: the output device
// is the server's default sink as it is now, its volume and mute the sink's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mixer/driver_choice.h"
#include "mixer/mixer_driver.h"
#include "mixer/pulse/default_sink.h"
#include "mixer/pulse/mainloop.h"
#include "platform/linux/announcements.h"

namespace sorami {

class PulseMixerDriver final : public MixerDriver, private Waiter {
 public:
  // How long Open waits for the server to answer.
  static constexpr std::chrono::seconds kServerPatience{10};

  // EVENTS: what it asks the server to announce.
  explicit PulseMixerDriver(pa_subscription_mask_t events = kAnnouncedEvents);

  // Connects and waits up to kServerPatience for the server to say which
  // sink is its default (or that it has none); false when it did not answer.
  // Once it has, the connection stays, and Close and Open again cost nothing.
  bool Open() override;
  void Close() override { open_ = false; }
  // The server's range: 0 to its normal volume (100 %), whether or not a sink
  // is there.
  std::optional<VolumeRange> FindVolume() override;
  // Asks the server what it may not announce (everything, where it refused
  // the subscription; the default, for a few ticks after another sink
  // changed); the answer arrives as an announcement.
  void Refresh() override;
  bool FindMute() override;
  // What the server last announced: no call to it.
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // No server, or one without a sink: the display stays, writes are dropped.
  bool DeviceLost() const override { return open_ && !sink_.hasSink(); }
  std::string DescribeFailure() const override;
  std::string OutputName() const override { return std::string(sink_.description()); }
  OutputChoice* outputChoice() override { return open_ ? &sink_.outputs() : nullptr; }

  void AnnounceTo(Announcements* to) override { announcements_ = to; }
  bool ReadAnnouncements() override;

  const PulseDefaultSink& sink() const { return sink_; }

 private:
  // Outside a loop that watches the descriptors, a lookup reads what arrived.
  void ReadUnwatched();
  void Wake(WaitSet::Clock::time_point now) override;

  PulseMainloop loop_{*this};  // outlives the connection that runs on it
  PulseDefaultSink sink_;
  bool open_ = false;
  bool changed_ = false;
  // Who hears of changes; nobody: the lookups read what arrived themselves.
  Announcements* announcements_ = nullptr;
};

// The driver where this session is meant to have a sound server; none where
// none is set up, so that ALSA serves at once.
DriverCandidate MakePulseMixerDriver();

}  // namespace sorami
