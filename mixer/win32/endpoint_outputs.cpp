#include "mixer/win32/endpoint_outputs.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <propidl.h>
// clang-format on

#include <atomic>
#include <utility>

#include "mixer/win32/com.h"
#include "mixer/win32/mixer_announcer.h"
#include "settings/win32/text.h"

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

HRESULT SystemEnumerator(IMMDeviceEnumerator** enumerator) {
  return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                          __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator));
}

HRESULT SystemPolicy(IPolicyConfig** policy) {
  return CoCreateInstance(kPolicyConfigClass, nullptr, CLSCTX_ALL, kPolicyConfigInterface,
                          reinterpret_cast<void**>(policy));
}

// What the enumerator reports from its own threads: a flag and one posted
// message; the list is the window thread's alone.
class DeviceEvents final : public ComObject<IMMNotificationClient> {
 public:
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
    if (flow == eRender && role == eConsole) Changed();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override {
    Changed();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override {
    Changed();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override {
    Changed();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) override {
    if (IsEqualGUID(key.fmtid, kFriendlyName.fmtid) && key.pid == kFriendlyName.pid) Changed();
    return S_OK;
  }

  void SetWindow(HWND window) { window_ = window; }
  // True once after a change; the next change posts a message of its own.
  bool TakeChanged() {
    posted_ = false;
    return changed_.exchange(false);
  }

 private:
  void Changed() {
    changed_ = true;
    const HWND window = window_;
    if (!window || posted_.exchange(true)) return;
    if (!PostMessageW(window, win32::kMixerChangedMessage, 0, 0)) posted_ = false;
  }

  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> changed_{false};
  std::atomic<bool> posted_{false};
};

}  // namespace

struct EndpointOutputs::State {
  // Declared first so that it is undone after every interface below is released.
  ComApartment apartment;
  ComPtr<DeviceEvents> events = MakeComObject<DeviceEvents>();
  ComPtr<IMMDeviceEnumerator> enumerator;
  bool registered = false;
  ComPtr<IPolicyConfig> policy;
};

EndpointOutputs::EndpointOutputs() : EndpointOutputs(SystemEnumerator, SystemPolicy) {}
EndpointOutputs::EndpointOutputs(DeviceEnumeratorFactory makeEnumerator,
                                 PolicyConfigFactory makePolicy)
    : makeEnumerator_(std::move(makeEnumerator)), makePolicy_(makePolicy) {}
EndpointOutputs::~EndpointOutputs() {
  Stop();
}

bool EndpointOutputs::Start() {
  if (!state_) state_ = std::make_unique<State>();
  if (!state_->apartment.usable()) return false;
  if (!state_->enumerator && FAILED(makeEnumerator_(state_->enumerator.Put()))) {
    state_->enumerator.Reset();
    return false;
  }
  if (!state_->registered) {
    state_->registered =
        SUCCEEDED(state_->enumerator->RegisterEndpointNotificationCallback(state_->events.get()));
  }
  if (!state_->policy && FAILED(makePolicy_(state_->policy.Put()))) state_->policy.Reset();
  state_->events->TakeChanged();
  List();
  return true;
}

void EndpointOutputs::Stop() {
  if (!state_) return;
  if (state_->enumerator && state_->registered) {
    state_->enumerator->UnregisterEndpointNotificationCallback(state_->events.get());
  }
  state_->registered = false;
  state_->policy.Reset();
  state_->enumerator.Reset();
  outputs_.clear();
  default_.clear();
}

void EndpointOutputs::AnnounceTo(HWND window) {
  if (!state_) state_ = std::make_unique<State>();
  state_->events->SetWindow(window);
}

bool EndpointOutputs::CanChoose() const {
  return state_ && state_->policy && state_->enumerator;
}

void EndpointOutputs::TakeIn() {
  if (state_ && state_->enumerator && state_->events->TakeChanged()) List();
}

// The active render endpoints in the system's order; an endpoint that fails
// to answer is left out, a failed listing lists none.
void EndpointOutputs::List() {
  outputs_.clear();
  default_.clear();
  IMMDeviceEnumerator& enumerator = *state_->enumerator.get();
  ComPtr<IMMDeviceCollection> devices;
  UINT count = 0;
  if (FAILED(enumerator.EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, devices.Put())) ||
      !devices || FAILED(devices->GetCount(&count))) {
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
  if (SUCCEEDED(enumerator.GetDefaultAudioEndpoint(eRender, eConsole, current.Put())) && current) {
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

void WithEndpointOutputs::AnnounceTo(void* window) {
  if (PostedAnnouncements* posted = volume_->postedAnnouncements()) posted->AnnounceTo(window);
  outputs_->AnnounceTo(static_cast<HWND>(window));
}

}  // namespace sorami
