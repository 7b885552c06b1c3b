#include "mixer/win32/coreaudio_driver.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <endpointvolume.h>
// clang-format on

#include <utility>

#include "mixer/endpoint_scale.h"
#include "mixer/win32/com.h"
#include "mixer/win32/recording_sessions.h"
#include "platform/win32/text.h"

namespace sorami {

namespace {

// The endpoint volume's word of a volume or mute change, from the system's
// thread: announced through the device listener, so that it shares its one message.
class VolumeEvents final : public ComObject<IAudioEndpointVolumeCallback> {
 public:
  HRESULT STDMETHODCALLTYPE OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA data) override {
    // The widget's own writes need no announcement: it shows them already.
    if (data && IsEqualGUID(data->guidEventContext, ownChanges_)) return S_OK;
    if (listener_) listener_->Announce();
    return S_OK;
  }

  // Both set before any registration, read-only afterwards.
  void Use(DeviceListener& listener, const GUID& ownChanges) {
    listener_ = AddReference(&listener);
    ownChanges_ = ownChanges;
  }
  const GUID* OwnChanges() const { return &ownChanges_; }

 private:
  ComPtr<DeviceListener> listener_;
  GUID ownChanges_{};
};

// Failures that mean "no endpoint now": none is the default, the one held was
// unplugged or disabled, or the audio service is stopped.
bool EndpointGone(HRESULT hr) {
  return hr == E_NOTFOUND || hr == AUDCLNT_E_DEVICE_INVALIDATED ||
         hr == AUDCLNT_E_SERVICE_NOT_RUNNING;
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
  State(DeviceListener& listener, EDataFlow of) : flow(of) {
    GUID context{};
    CoCreateGuid(&context);  // per driver: another copy's writes are news to this one
    volumeEvents->Use(listener, context);
    if (flow == eCapture) sessions = std::make_unique<RecordingSessions>(listener);
  }

  // Releases the endpoint; the next lookup resolves the default one again.
  void DropEndpoint() {
    if (sessions) sessions->Drop();
    if (volume && volumeNotifies) volume->UnregisterControlChangeNotify(volumeEvents.get());
    volumeNotifies = false;
    volume.Reset();
    device.Reset();
  }
  bool Resolve(DeviceEvents& events) {
    HRESULT hr = events.enumerator()->GetDefaultAudioEndpoint(flow, eConsole, device.Put());
    if (SUCCEEDED(hr)) {
      hr = device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                            volume.PutVoid());
    }
    if (FAILED(hr) || !volume) {
      DropEndpoint();
      lost = answered || EndpointGone(hr);
      return false;
    }
    friendlyName = FriendlyName(*device.get());
    lost = false;
    answered = true;
    // Without the enumerator's word on a new default, the endpoint is not kept,
    // so it need not tell of its changes either.
    if (events.listening()) {
      volumeNotifies = SUCCEEDED(volume->RegisterControlChangeNotify(volumeEvents.get()));
      if (sessions) sessions->Follow(*device.get());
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
  EDataFlow flow;
  ComPtr<VolumeEvents> volumeEvents = MakeComObject<VolumeEvents>();
  std::unique_ptr<RecordingSessions> sessions;  // a capture endpoint's
  bool following = false;                       // the device events are started for this driver
  DeviceChanges seen;                           // the device events as last taken in
  ComPtr<IMMDevice> device;
  ComPtr<IAudioEndpointVolume> volume;
  bool volumeNotifies = false;  // the endpoint tells of volume and mute changes
  std::string friendlyName;     // of the endpoint last resolved
  bool lost = false;
  // An endpoint has answered since the open: any failure from now on passes.
  bool answered = false;
};

CoreAudioMixerDriver::CoreAudioMixerDriver(EDataFlow flow)
    : ownEvents_(std::make_unique<DeviceEvents>(flow)),
      events_(ownEvents_.get()),
      state_(std::make_unique<State>(events_->listener(), flow)) {}
CoreAudioMixerDriver::CoreAudioMixerDriver(DeviceEnumeratorFactory makeEnumerator, EDataFlow flow)
    : ownEvents_(std::make_unique<DeviceEvents>(std::move(makeEnumerator), flow)),
      events_(ownEvents_.get()),
      state_(std::make_unique<State>(events_->listener(), flow)) {}
CoreAudioMixerDriver::CoreAudioMixerDriver(DeviceEvents& events)
    : events_(&events), state_(std::make_unique<State>(events_->listener(), events.flow())) {}
CoreAudioMixerDriver::~CoreAudioMixerDriver() {
  Close();
}

bool CoreAudioMixerDriver::Open() {
  if (!state_->apartment.usable()) return false;
  state_->DropEndpoint();
  state_->lost = state_->answered = false;
  if (!state_->following && !(state_->following = events_->Start())) return false;
  state_->seen = events_->listener().changes();  // the first lookup resolves anyway
  return true;
}

void CoreAudioMixerDriver::Close() {
  state_->DropEndpoint();
  if (state_->following) events_->Stop();
  state_->following = false;
  state_->lost = false;
}

bool CoreAudioMixerDriver::DeviceLost() const {
  return state_->lost;
}

void CoreAudioMixerDriver::AnnounceTo(Announcements* to) {
  events_->listener().AnnounceTo(to);
}

std::string CoreAudioMixerDriver::OutputName() const {
  return state_->friendlyName;
}

bool CoreAudioMixerDriver::ReadAnnouncements() {
  if (state_->sessions) state_->sessions->ReadAnnouncements();
  return true;
}

bool CoreAudioMixerDriver::KnowsRecordings() const {
  return state_->sessions != nullptr;
}

bool CoreAudioMixerDriver::Recording() const {
  return state_->sessions && !state_->sessions->programs().empty();
}

std::vector<std::string> CoreAudioMixerDriver::RecordingPrograms() const {
  return state_->sessions ? state_->sessions->programs() : std::vector<std::string>();
}

bool CoreAudioMixerDriver::FindEndpoint() {
  if (!state_->following) return false;
  DeviceListener& listener = events_->listener();
  listener.Seen();
  const DeviceChanges now = listener.changes();
  if (now.endpoint != state_->seen.endpoint || !events_->listening()) state_->DropEndpoint();
  // A new name of the endpoint held (the one resolved below reads its own).
  if (now.names != state_->seen.names && state_->device) {
    state_->friendlyName = FriendlyName(*state_->device.get());
  }
  state_->seen = now;
  return state_->volume || state_->Resolve(*events_);
}

std::optional<VolumeRange> CoreAudioMixerDriver::FindVolume() {
  if (!FindEndpoint()) return std::nullopt;
  return VolumeRange{0, kEndpointVolumeMax};
}

bool CoreAudioMixerDriver::FindMute() {
  return FindEndpoint();
}

bool CoreAudioMixerDriver::ReadVolume(std::int32_t& value) {
  if (!state_->volume) return false;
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
  if (!state_->volume) return false;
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
  if (!state_->volume) return false;
  const GUID* own = state_->volumeEvents->OwnChanges();
  return Written(state_->volume->SetMasterVolumeLevelScalar(ValueToEndpointScalar(value), own));
}

bool CoreAudioMixerDriver::TakesVolumeWrites() {
  if (!state_->volume) return false;
  float held = 0.0f;
  const HRESULT hr = state_->volume->GetMasterVolumeLevelScalar(&held);
  if (FAILED(hr)) {
    state_->Failed(hr);
    return false;
  }
  // Exactly what was read, in the endpoint's own terms: no trip through the
  // widget's scale, no clamp, and the master, so each channel keeps its own.
  return Written(
      state_->volume->SetMasterVolumeLevelScalar(held, state_->volumeEvents->OwnChanges()));
}

bool CoreAudioMixerDriver::WriteMute(bool muted) {
  if (!state_->volume) return false;
  const GUID* own = state_->volumeEvents->OwnChanges();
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
