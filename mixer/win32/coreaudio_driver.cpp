#include "mixer/win32/coreaudio_driver.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <endpointvolume.h>
// clang-format on

#include <atomic>
#include <utility>

#include "mixer/endpoint_scale.h"
#include "mixer/win32/com.h"
#include "mixer/win32/mixer_announcer.h"
#include "settings/win32/text.h"

namespace sorami {

namespace {

// What the endpoint and the enumerator report from their own threads. It only
// sets flags and posts to the window: the widget is the window thread's alone.
class Notifications final : public ComObject<IMMNotificationClient, IAudioEndpointVolumeCallback> {
 public:
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
    if (flow == eRender && role == eConsole) EndpointChanged();
    return S_OK;
  }
  // The device in use may be the one disabled, unplugged or removed.
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override {
    EndpointChanged();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override {
    EndpointChanged();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA data) override {
    // The widget's own writes need no announcement: it shows them already.
    if (data && IsEqualGUID(data->guidEventContext, ownChanges_)) return S_OK;
    Announce();
    return S_OK;
  }

  void SetWindow(HWND window) { window_ = window; }
  void SetOwnChanges(const GUID& context) { ownChanges_ = context; }
  const GUID* OwnChanges() const { return &ownChanges_; }
  // True once after the default endpoint changed.
  bool TakeEndpointChanged() { return endpointChanged_.exchange(false); }
  // A lookup is under way: what was announced so far is about to be read,
  // so the next change needs a message of its own.
  void Seen() { posted_ = false; }

 private:
  void EndpointChanged() {
    endpointChanged_ = true;
    Announce();
  }
  // One message until the window's thread has looked: a burst of changes
  // (someone dragging the system's slider) is one poll, not dozens.
  void Announce() {
    const HWND window = window_;
    if (!window || posted_.exchange(true)) return;
    if (!PostMessageW(window, win32::kMixerChangedMessage, 0, 0)) posted_ = false;
  }

  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> endpointChanged_{false};
  std::atomic<bool> posted_{false};
  GUID ownChanges_{};  // set before any registration, read-only afterwards
};

// Failures that mean "no endpoint now": none is the default, the one held was
// unplugged or disabled, or the audio service is stopped.
bool EndpointGone(HRESULT hr) {
  return hr == E_NOTFOUND || hr == AUDCLNT_E_DEVICE_INVALIDATED ||
         hr == AUDCLNT_E_SERVICE_NOT_RUNNING;
}

HRESULT SystemEnumerator(IMMDeviceEnumerator** enumerator) {
  // Fails on systems before Vista, which have no endpoint API.
  return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                          __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator));
}

}  // namespace

std::string FriendlyName(IMMDevice& device) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device.OpenPropertyStore(STGM_READ, store.Put())) || !store) return {};
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string name;
  if (SUCCEEDED(store->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR &&
      value.pwszVal != nullptr) {
    name = win32::Narrow(value.pwszVal);
  }
  PropVariantClear(&value);
  return name;
}

struct CoreAudioMixerDriver::State {
  State() : notifications(MakeComObject<Notifications>()) {
    GUID context{};
    CoCreateGuid(&context);  // per driver: another copy's writes are news to this one
    notifications->SetOwnChanges(context);
  }

  // Releases the endpoint; the next lookup resolves the default one again.
  void DropEndpoint() {
    if (volume && volumeNotifies) volume->UnregisterControlChangeNotify(notifications.get());
    volumeNotifies = false;
    volume.Reset();
  }
  void StopFollowing() {
    DropEndpoint();
    if (enumerator && followsDefault) {
      enumerator->UnregisterEndpointNotificationCallback(notifications.get());
    }
    followsDefault = false;
  }
  bool Resolve() {
    ComPtr<IMMDevice> device;
    HRESULT hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.Put());
    if (SUCCEEDED(hr)) {
      hr = device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                            volume.PutVoid());
    }
    if (FAILED(hr) || !volume) {
      volume.Reset();
      lost = answered || EndpointGone(hr);
      return false;
    }
    friendlyName = FriendlyName(*device.get());
    lost = false;
    answered = true;
    // Without the enumerator's word on a new default, the endpoint is not kept,
    // so it need not tell of its changes either.
    if (followsDefault) {
      volumeNotifies = SUCCEEDED(volume->RegisterControlChangeNotify(notifications.get()));
    }
    return true;
  }
  // A call on the endpoint failed: drop it, and remember why.
  void Failed(HRESULT hr) {
    DropEndpoint();
    if (answered || EndpointGone(hr)) lost = true;
  }

  // Declared first so that it is undone after every interface below is released.
  ComApartment apartment;
  ComPtr<Notifications> notifications;
  ComPtr<IMMDeviceEnumerator> enumerator;
  bool followsDefault = false;  // the enumerator tells of a new default device
  ComPtr<IAudioEndpointVolume> volume;
  bool volumeNotifies = false;  // the endpoint tells of volume and mute changes
  std::string friendlyName;     // of the endpoint last resolved
  bool lost = false;
  // An endpoint has answered since the open: any failure from now on passes.
  bool answered = false;
};

CoreAudioMixerDriver::CoreAudioMixerDriver() : CoreAudioMixerDriver(SystemEnumerator) {}
CoreAudioMixerDriver::CoreAudioMixerDriver(DeviceEnumeratorFactory makeEnumerator)
    : makeEnumerator_(std::move(makeEnumerator)) {}
CoreAudioMixerDriver::~CoreAudioMixerDriver() {
  Close();
}

bool CoreAudioMixerDriver::Open() {
  // The apartment is entered once, at the first open, and kept for the driver's life.
  if (!state_) state_ = std::make_unique<State>();
  if (!state_->apartment.usable()) return false;
  state_->DropEndpoint();
  state_->lost = state_->answered = false;
  if (!state_->enumerator && FAILED(makeEnumerator_(state_->enumerator.Put()))) {
    state_->enumerator.Reset();
    return false;
  }
  if (!state_->followsDefault) {
    state_->followsDefault = SUCCEEDED(
        state_->enumerator->RegisterEndpointNotificationCallback(state_->notifications.get()));
  }
  state_->notifications->TakeEndpointChanged();  // the first lookup resolves anyway
  return true;
}

void CoreAudioMixerDriver::Close() {
  if (!state_) return;
  state_->StopFollowing();
  state_->enumerator.Reset();
  state_->lost = false;
}

bool CoreAudioMixerDriver::DeviceLost() const {
  return state_ && state_->lost;
}

void CoreAudioMixerDriver::AnnounceTo(void* window) {
  if (!state_) state_ = std::make_unique<State>();
  state_->notifications->SetWindow(static_cast<HWND>(window));
}

std::string CoreAudioMixerDriver::OutputName() const {
  return state_ ? state_->friendlyName : std::string();
}

bool CoreAudioMixerDriver::FindEndpoint() {
  if (!state_ || !state_->enumerator) return false;
  state_->notifications->Seen();
  if (state_->notifications->TakeEndpointChanged() || !state_->followsDefault) {
    state_->DropEndpoint();
  }
  return state_->volume || state_->Resolve();
}

std::optional<VolumeRange> CoreAudioMixerDriver::FindVolume() {
  if (!FindEndpoint()) return std::nullopt;
  return VolumeRange{0, kEndpointVolumeMax};
}

bool CoreAudioMixerDriver::FindMute() {
  return FindEndpoint();
}

bool CoreAudioMixerDriver::ReadVolume(std::int32_t& value) {
  if (!state_ || !state_->volume) return false;
  float scalar = 0.0f;
  const HRESULT hr = state_->volume->GetMasterVolumeLevelScalar(&scalar);
  if (FAILED(hr)) {
    state_->Failed(hr);
    return false;
  }
  value = EndpointScalarToValue(scalar);
  return true;
}

bool CoreAudioMixerDriver::ReadMute(bool& muted) {
  if (!state_ || !state_->volume) return false;
  BOOL read = FALSE;
  const HRESULT hr = state_->volume->GetMute(&read);
  if (FAILED(hr)) {
    state_->Failed(hr);
    return false;
  }
  muted = read != FALSE;
  return true;
}

bool CoreAudioMixerDriver::WriteVolume(std::int32_t value) {
  if (!state_ || !state_->volume) return false;
  const GUID* own = state_->notifications->OwnChanges();
  return Written(state_->volume->SetMasterVolumeLevelScalar(ValueToEndpointScalar(value), own));
}

bool CoreAudioMixerDriver::TakesVolumeWrites() {
  if (!state_ || !state_->volume) return false;
  float held = 0.0f;
  const HRESULT hr = state_->volume->GetMasterVolumeLevelScalar(&held);
  if (FAILED(hr)) {
    state_->Failed(hr);
    return false;
  }
  // Exactly what was read, in the endpoint's own terms: no trip through the
  // widget's scale, no clamp, and the master, so each channel keeps its own.
  return Written(
      state_->volume->SetMasterVolumeLevelScalar(held, state_->notifications->OwnChanges()));
}

bool CoreAudioMixerDriver::WriteMute(bool muted) {
  if (!state_ || !state_->volume) return false;
  const GUID* own = state_->notifications->OwnChanges();
  // S_FALSE (already in that state) is a success too.
  return Written(state_->volume->SetMute(muted ? TRUE : FALSE, own));
}

bool CoreAudioMixerDriver::Written(HRESULT hr) {
  if (SUCCEEDED(hr)) return true;
  // A refused write (Wine's endpoint) is no reason to let go of the endpoint;
  // the next lookup finds out whether the endpoint is still there.
  if (EndpointGone(hr)) state_->Failed(hr);
  return false;
}

}  // namespace sorami
