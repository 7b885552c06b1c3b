// The render endpoints as the desktop's outputs (the capture endpoints as its
// inputs, where the device events follow that flow): listed again on the widget's
// thread after the system announces a device added, removed, enabled,
// renamed or made the default, so that opening the menu asks the system
// nothing; and the default endpoint set for every role, through the system's
// policy configuration where it can be made (not under Wine: the list is
// shown, choosing is disabled).
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/mixer_driver.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/device_events.h"
#include "mixer/win32/policy_config.h"

namespace sorami {

// Makes the policy configuration; tests hand in their own. A plain function:
// the Windows build counts its bytes.
using PolicyConfigFactory = HRESULT (*)(IPolicyConfig** policy);
// The system's own policy configuration (none under Wine).
HRESULT SystemPolicy(IPolicyConfig** policy);

class EndpointOutputs final : public OutputChoice {
 public:
  EndpointOutputs();
  EndpointOutputs(DeviceEnumeratorFactory makeEnumerator, PolicyConfigFactory makePolicy,
                  EDataFlow flow = eRender);
  // Listing the endpoints through device events shared with others (the
  // volume driver); EVENTS outlives the list.
  EndpointOutputs(DeviceEvents& events, PolicyConfigFactory makePolicy);
  ~EndpointOutputs() override;
  EndpointOutputs(const EndpointOutputs&) = delete;
  EndpointOutputs& operator=(const EndpointOutputs&) = delete;

  // Listens for the system's device events and lists the outputs; false
  // where there is no endpoint API (the list stays empty).
  bool Start();
  void Stop();
  // A change to the list is announced to TO (nullptr: to nobody).
  void AnnounceTo(const Announcements* to);

  std::span<const OutputDevice> Outputs() const override { return outputs_; }
  std::string_view DefaultOutput() const override { return default_; }
  bool CanChoose() const override;
  bool MakeDefault(std::string_view id) override;
  // On the window's thread, after an announcement: lists the outputs again
  // when the system announced a change to them since.
  void ReadAnnouncements();

 private:
  void List();

  struct State;  // the COM apartment, the policy and the events last taken in
  std::unique_ptr<DeviceEvents> ownEvents_;  // where none are shared
  DeviceEvents* events_;
  PolicyConfigFactory makePolicy_;
  std::unique_ptr<State> state_;
  std::vector<OutputDevice> outputs_;
  std::string default_;
};

// A volume driver with the desktop's outputs beside it: on Windows the list
// comes from the endpoints whichever driver sets the volume.
class WithEndpointOutputs final : public MixerDriver {
 public:
  // EVENTS: the device events that both share, if they do; kept until both are gone.
  explicit WithEndpointOutputs(std::unique_ptr<MixerDriver> volume,
                               std::unique_ptr<EndpointOutputs> outputs,
                               std::unique_ptr<DeviceEvents> events = nullptr)
      : events_(std::move(events)), volume_(std::move(volume)), outputs_(std::move(outputs)) {}

  bool Open() override;
  void Close() override;
  std::optional<VolumeRange> FindVolume() override { return volume_->FindVolume(); }
  bool FindMute() override { return volume_->FindMute(); }
  bool ReadVolume(std::int32_t& value) override { return volume_->ReadVolume(value); }
  bool WriteVolume(std::int32_t value) override { return volume_->WriteVolume(value); }
  bool ReadMute(bool& muted) override { return volume_->ReadMute(muted); }
  bool WriteMute(bool muted) override { return volume_->WriteMute(muted); }
  bool DeviceLost() const override { return volume_->DeviceLost(); }
  std::string DescribeFailure() const override { return volume_->DescribeFailure(); }
  std::string OutputName() const override;
  void AnnounceTo(Announcements* to) override;
  // The outputs' list, then the volume driver's own.
  bool ReadAnnouncements() override;
  OutputChoice* outputChoice() override { return outputs_.get(); }
  bool KnowsRecordings() const override { return volume_->KnowsRecordings(); }
  bool Recording() const override { return volume_->Recording(); }
  std::vector<std::string> RecordingPrograms() const override {
    return volume_->RecordingPrograms();
  }

  // The driver that sets the volume.
  MixerDriver& volume() { return *volume_; }

 private:
  std::unique_ptr<DeviceEvents> events_;  // first: destroyed after its users
  std::unique_ptr<MixerDriver> volume_;
  std::unique_ptr<EndpointOutputs> outputs_;
};

}  // namespace sorami
