// The default render endpoint of Core Audio, presented as mixer device 0 with a
// speakers line, a volume control (0 to 65535) and a mute control. On Vista and
// later this is the volume the user hears; winmm's mixer there is per-program.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <cstdint>
#include <functional>
#include <memory>

#include "mixer/mixer_driver.h"
#include "mixer/win32_mixer_announcer.h"

namespace sorami {

// Makes the device enumerator; tests hand in their own.
using DeviceEnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator** enumerator)>;

// The endpoint is resolved once and kept between lookups; the enumerator's
// notifications say when the default device changed, and a call that finds
// the endpoint gone drops it. While there is no default endpoint the device
// counts as lost and each lookup looks for one again.
class CoreAudioMixerDriver final : public MixerDriver, public win32::MixerAnnouncer {
 public:
  static constexpr std::uint32_t kSpeakersLineId = 0;
  static constexpr std::uint32_t kVolumeId = 1;
  static constexpr std::uint32_t kMuteId = 2;

  CoreAudioMixerDriver();
  explicit CoreAudioMixerDriver(DeviceEnumeratorFactory makeEnumerator);
  ~CoreAudioMixerDriver() override;
  CoreAudioMixerDriver(const CoreAudioMixerDriver&) = delete;
  CoreAudioMixerDriver& operator=(const CoreAudioMixerDriver&) = delete;

  bool OpenDevice0() override;
  void Close() override;
  bool FindLine(std::uint32_t componentType, std::uint32_t& lineId) override;
  bool FindControl(std::uint32_t lineId, std::uint32_t controlType, MixerControl& control) override;
  bool ReadValue(std::uint32_t controlId, std::int32_t& value) override;
  bool WriteValue(std::uint32_t controlId, std::int32_t value) override;
  bool DeviceLost() const override;

  // A change of the volume, the mute state or the default device made by
  // anyone else posts kMixerChangedMessage to the window.
  void AnnounceTo(HWND window) override;

 private:
  struct State;  // the COM apartment, the enumerator, the endpoint and the notifications
  DeviceEnumeratorFactory makeEnumerator_;
  std::unique_ptr<State> state_;
};

}  // namespace sorami
