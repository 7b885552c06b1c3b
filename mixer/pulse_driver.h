// The mixer seam over the sound server's client library: the speakers line
// is the server's default sink as it is now, its volume and mute the sink's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "mixer/mixer_driver.h"
#include "mixer/pulse_default_sink.h"
#include "mixer/pulse_mainloop.h"

namespace sorami {

class PulseMixerDriver final : public MixerDriver {
 public:
  static constexpr std::uint32_t kLineId = 0;
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  PulseMixerDriver() = default;

  // Connects and waits up to PATIENCE for the server to answer with its
  // default sink (or with none). True when it answered.
  bool WaitForServer(std::chrono::milliseconds patience);

  bool OpenDevice0() override;
  void Close() override { open_ = false; }
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;
  // No server, or a server without a sink: the display waits, writes drop.
  bool DeviceLost() const override { return !sink_.hasSink(); }

  // Runs whenever the server announced a change of what the widget shows.
  void OnAnnounced(std::function<void()> announced) { sink_.OnChanged(std::move(announced)); }
  PulseMainloop& loop() { return loop_; }
  const PulseDefaultSink& sink() const { return sink_; }

 private:
  PulseMainloop loop_;  // outlives the connection that runs on it
  PulseDefaultSink sink_{loop_};
  bool open_ = false;
};

}  // namespace sorami
