// The default render endpoint of Core Audio: its master volume (presented as
// 0 to 65535) and its mute. On Vista and later this is the volume the user
// hears; winmm's mixer there is per-program.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <cstdint>
#include <functional>
#include <memory>

#include "mixer/mixer_driver.h"

namespace sorami {

// Makes the device enumerator; tests hand in their own.
using DeviceEnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator** enumerator)>;

// The endpoint is resolved once and kept between lookups; the enumerator's
// notifications say when the default device changed, and a call that finds
// the endpoint gone drops it. While there is no default endpoint the device
// counts as lost and each lookup looks for one again. Once an endpoint has
// answered, every failure of a lookup or a read counts as a loss (the audio
// service restarting can answer anything); before that, only the failures
// that say there is no endpoint now do, so the start keeps its fatal message
// for a real fault.
class CoreAudioMixerDriver final : public MixerDriver, public PostedAnnouncements {
 public:
  CoreAudioMixerDriver();
  explicit CoreAudioMixerDriver(DeviceEnumeratorFactory makeEnumerator);
  ~CoreAudioMixerDriver() override;
  CoreAudioMixerDriver(const CoreAudioMixerDriver&) = delete;
  CoreAudioMixerDriver& operator=(const CoreAudioMixerDriver&) = delete;

  bool Open() override;
  void Close() override;
  std::optional<VolumeRange> FindVolume() override;
  bool FindMute() override;
  bool ReadVolume(std::int32_t& value) override;
  bool WriteVolume(std::int32_t value) override;
  bool ReadMute(bool& muted) override;
  bool WriteMute(bool muted) override;
  // Writes back the very level the endpoint holds, which changes nothing that
  // is heard; an endpoint that cannot be set (Wine's) refuses even that.
  bool TakesVolumeWrites() override;
  bool DeviceLost() const override;
  PostedAnnouncements* postedAnnouncements() override { return this; }

  // A change of the volume, the mute state or the default device made by
  // anyone else posts kMixerChangedMessage to the window (an HWND).
  void AnnounceTo(void* window) override;

 private:
  // The default endpoint, resolved again when it changed; false without one.
  bool FindEndpoint();
  // After a write: true when it succeeded.
  bool Written(HRESULT hr);

  struct State;  // the COM apartment, the enumerator, the endpoint and the notifications
  DeviceEnumeratorFactory makeEnumerator_;
  std::unique_ptr<State> state_;
};

}  // namespace sorami
