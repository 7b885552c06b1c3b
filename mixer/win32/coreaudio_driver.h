// The default endpoint of Core Audio, render (the output) or capture (the
// microphone), as its device events follow: its master volume (presented as
// 0 to 65535) and its mute; for a capture endpoint also its recordings. On
// Vista and later this is the volume the user hears; winmm's mixer there is
// per-program.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <cstdint>
#include <memory>
#include <string>

#include "mixer/mixer_driver.h"
#include "mixer/win32/device_events.h"

namespace sorami {

// The device's friendly name in UTF-8; empty where it has none.
std::string FriendlyName(IMMDevice& device);

// The endpoint is resolved once and kept between lookups; the device events
// say when the default device changed, and a call that finds the endpoint
// gone drops it. While there is no default endpoint the device counts as
// lost and each lookup looks for one again. Once an endpoint has answered,
// every failure of a lookup or a read counts as a loss (the audio service
// restarting can answer anything); before that, only the failures that say
// there is no endpoint now do, so the start keeps its fatal message for a
// real fault.
class CoreAudioMixerDriver final : public MixerDriver {
 public:
  // FLOW: the default render endpoint, or the default capture endpoint.
  explicit CoreAudioMixerDriver(EDataFlow flow = eRender);
  explicit CoreAudioMixerDriver(DeviceEnumeratorFactory makeEnumerator, EDataFlow flow = eRender);
  // Following the devices through events shared with others (the outputs
  // list), of their flow; EVENTS outlives the driver.
  explicit CoreAudioMixerDriver(DeviceEvents& events);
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
  // The endpoint's friendly name, read when it was resolved and again at the
  // lookup after the system announced a new name.
  std::string OutputName() const override;

  // A change of the volume, the mute state, the default device or its name
  // made by anyone else is announced to TO, from the system's threads.
  void AnnounceTo(Announcements* to) override;
  // The lookups compare the listener's counts themselves: a message is news.
  // A capture endpoint's sessions are listed again here when they changed.
  bool ReadAnnouncements() override;

  // A capture endpoint's active audio sessions, as last listed; none while
  // no endpoint is held.
  bool KnowsRecordings() const override;
  bool Recording() const override;
  std::vector<std::string> RecordingPrograms() const override;

 private:
  // The default endpoint, resolved again when it changed; false without one.
  bool FindEndpoint();
  // After a write: true when it succeeded.
  bool Written(HRESULT hr);

  struct State;  // the COM apartment, the endpoint and its volume's notifications
  std::unique_ptr<DeviceEvents> ownEvents_;  // where none are shared
  DeviceEvents* events_;
  std::unique_ptr<State> state_;
};

}  // namespace sorami
