// The default render endpoint of Core Audio, presented as mixer device 0 with a
// speakers line, a volume control (0 to 65535) and a mute control. On Vista and
// later this is the volume the user hears; winmm's mixer there is per-program.
#pragma once

#include <cstdint>
#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

class CoreAudioMixerDriver final : public MixerDriver {
 public:
  static constexpr std::uint32_t kSpeakersLineId = 0;
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  CoreAudioMixerDriver();
  ~CoreAudioMixerDriver() override;
  CoreAudioMixerDriver(const CoreAudioMixerDriver&) = delete;
  CoreAudioMixerDriver& operator=(const CoreAudioMixerDriver&) = delete;

  bool OpenDevice0() override;
  void Close() override;
  // Resolves the default render endpoint anew, so a change of the default
  // output device is followed at the next lookup.
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;

 private:
  struct State;  // the COM apartment, the enumerator and the endpoint's volume
  std::unique_ptr<State> state_;
};

}  // namespace sorami
