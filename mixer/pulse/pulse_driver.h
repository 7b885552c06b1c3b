// The mixer seam over the sound server's client library: the device is the
// server's default sink (or, for an input, its default source) as it is now,
// its volume and mute the device's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mixer/driver_choice.h"
#include "mixer/mixer_driver.h"
#include "mixer/pulse/default_device.h"
#include "mixer/pulse/mainloop.h"
#include "platform/linux/announcements.h"

namespace sorami {

class PulseMixerDriver final : public MixerDriver, private Waiter {
 public:
  // How long Open waits for the server to answer.
  static constexpr std::chrono::seconds kServerPatience{10};

  // KIND: the default sink or the default source; EVENTS: what it asks the
  // server to announce.
  PulseMixerDriver(DeviceKind kind, pa_subscription_mask_t events);
  explicit PulseMixerDriver(DeviceKind kind = DeviceKind::Output)
      : PulseMixerDriver(kind, AnnouncedEvents(kind)) {}

  // Connects and waits up to kServerPatience for the server to say which
  // device is its default (or that it has none); false when it did not answer.
  // Once it has, the connection stays, and Close and Open again cost nothing.
  bool Open() override;
  void Close() override { open_ = false; }
  // The server's range: 0 to its normal volume (100 %), whether or not a
  // device is there.
  std::optional<VolumeRange> FindVolume() override;
  // Asks the server what it may not announce (everything, where it refused
  // the subscription; the default, for a few ticks after another device
  // changed); the answer arrives as an announcement.
  void Refresh() override;
  bool FindMute() override;
  // What the server last announced: no call to it.
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // No server, or one without a device: the display stays, writes are dropped.
  bool DeviceLost() const override { return open_ && !device_.hasDevice(); }
  std::string DescribeFailure() const override;
  std::string OutputName() const override { return std::string(device_.description()); }
  OutputChoice* outputChoice() override { return open_ ? &device_.outputs() : nullptr; }

  // An input's recordings: the source outputs on the default source, as the
  // server announced them.
  bool KnowsRecordings() const override { return device_.kind() == DeviceKind::Input; }
  bool Recording() const override { return open_ && device_.recording(); }
  std::vector<std::string> RecordingPrograms() const override {
    return open_ ? device_.recordingPrograms() : std::vector<std::string>();
  }

  void AnnounceTo(Announcements* to) override { announcements_ = to; }
  bool ReadAnnouncements() override;

  const PulseDefaultDevice& device() const { return device_; }

 private:
  // Outside a loop that watches the descriptors, a lookup reads what arrived.
  void ReadUnwatched();
  void Wake(WaitSet::Clock::time_point now) override;

  PulseMainloop loop_{*this};  // outlives the connection that runs on it
  PulseDefaultDevice device_;
  bool open_ = false;
  bool changed_ = false;
  // Who hears of changes; nobody: the lookups read what arrived themselves.
  Announcements* announcements_ = nullptr;
};

// The driver of KIND where this session is meant to have a sound server; none
// where none is set up, so that ALSA serves at once.
DriverCandidate MakePulseMixerDriver(DeviceKind kind = DeviceKind::Output);

}  // namespace sorami
