#include "mixer/win32/endpoint_outputs.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <propidl.h>
// clang-format on

#include <utility>

#include "mixer/win32/com.h"
#include "platform/win32/text.h"

namespace sorami {

namespace {

std::string Utf8(const wchar_t* wide) {
  return wide != nullptr ? win32::Narrow(wide) : std::string();
}

std::string DeviceId(IMMDevice& device) {
  LPWSTR id = nullptr;
  if (FAILED(device.GetId(&id))) return {};
  std::string text = Utf8(id);
  CoTaskMemFree(id);
  return text;
}

}  // namespace

HRESULT SystemPolicy(IPolicyConfig** policy) {
  return CoCreateInstance(kPolicyConfigClass, nullptr, CLSCTX_ALL, kPolicyConfigInterface,
                          reinterpret_cast<void**>(policy));
}

struct EndpointOutputs::State {
  // Declared first so that it is undone after every interface below is released.
  ComApartment apartment;
  bool following = false;  // the device events are started for the list
  unsigned seen = 0;       // the device events' list count as last taken in
  ComPtr<IPolicyConfig> policy;
};

EndpointOutputs::EndpointOutputs()
    : ownEvents_(std::make_unique<DeviceEvents>()),
      events_(ownEvents_.get()),
      makePolicy_(SystemPolicy),
      state_(std::make_unique<State>()) {}
EndpointOutputs::EndpointOutputs(DeviceEnumeratorFactory makeEnumerator,
                                 PolicyConfigFactory makePolicy, EDataFlow flow)
    : ownEvents_(std::make_unique<DeviceEvents>(std::move(makeEnumerator), flow)),
      events_(ownEvents_.get()),
      makePolicy_(makePolicy),
      state_(std::make_unique<State>()) {}
EndpointOutputs::EndpointOutputs(DeviceEvents& events, PolicyConfigFactory makePolicy)
    : events_(&events), makePolicy_(makePolicy), state_(std::make_unique<State>()) {}
EndpointOutputs::~EndpointOutputs() {
  Stop();
}

bool EndpointOutputs::Start() {
  if (!state_->apartment.usable()) return false;
  if (!state_->following && !(state_->following = events_->Start())) return false;
  if (!state_->policy && FAILED(makePolicy_(state_->policy.Put()))) state_->policy.Reset();
  events_->listener().Seen();
  state_->seen = events_->listener().changes().list;
  List();
  return true;
}

void EndpointOutputs::Stop() {
  if (state_->following) events_->Stop();
  state_->following = false;
  state_->policy.Reset();
  outputs_.clear();
  default_.clear();
}

void EndpointOutputs::AnnounceTo(const Announcements* to) {
  events_->listener().AnnounceTo(to);
}

bool EndpointOutputs::CanChoose() const {
  return state_->following && state_->policy && events_->enumerator();
}

void EndpointOutputs::ReadAnnouncements() {
  if (!state_->following || !events_->enumerator()) return;
  events_->listener().Seen();
  const unsigned now = events_->listener().changes().list;
  if (now == state_->seen) return;
  state_->seen = now;
  List();
}

// The active endpoints of the flow in the system's order; an endpoint that fails
// to answer is left out, a failed listing lists none.
void EndpointOutputs::List() {
  outputs_.clear();
  default_.clear();
  IMMDeviceEnumerator& enumerator = *events_->enumerator();
  ComPtr<IMMDeviceCollection> devices;
  UINT count = 0;
  const EDataFlow flow = events_->flow();
  if (FAILED(enumerator.EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, devices.Put())) || !devices ||
      FAILED(devices->GetCount(&count))) {
    return;
  }
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMMDevice> device;
    if (FAILED(devices->Item(i, device.Put())) || !device) continue;
    std::string id = DeviceId(*device.get());
    if (id.empty()) continue;
    outputs_.push_back({std::move(id), FriendlyName(*device.get())});
  }
  ComPtr<IMMDevice> current;
  if (SUCCEEDED(enumerator.GetDefaultAudioEndpoint(flow, eConsole, current.Put())) && current) {
    default_ = DeviceId(*current.get());
  }
}

// Every role, as the system's own settings set it; an endpoint gone since
// the list was made is refused by the system, and the announcement of its
// removal brings the list up to date.
bool EndpointOutputs::MakeDefault(std::string_view id) {
  if (!CanChoose()) return false;
  bool listed = false;
  for (const OutputDevice& output : outputs_) listed = listed || output.id == id;
  if (!listed) return false;
  const std::wstring device = win32::Wide(id);
  for (const ERole role : {eConsole, eMultimedia, eCommunications}) {
    if (FAILED(state_->policy->SetDefaultEndpoint(device.c_str(), role))) return false;
  }
  return true;
}

bool WithEndpointOutputs::Open() {
  outputs_->Start();
  return volume_->Open();
}

void WithEndpointOutputs::Close() {
  volume_->Close();
  outputs_->Stop();
}

// Winmm's mixer names no output: then the default endpoint's name, as listed.
std::string WithEndpointOutputs::OutputName() const {
  std::string name = volume_->OutputName();
  if (!name.empty()) return name;
  for (const OutputDevice& output : outputs_->Outputs()) {
    if (output.id == outputs_->DefaultOutput()) return output.name;
  }
  return name;
}

bool WithEndpointOutputs::ReadAnnouncements() {
  outputs_->ReadAnnouncements();
  return volume_->ReadAnnouncements();
}

void WithEndpointOutputs::AnnounceTo(Announcements* to) {
  volume_->AnnounceTo(to);
  outputs_->AnnounceTo(to);
}

}  // namespace sorami
