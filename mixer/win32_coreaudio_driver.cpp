#include "mixer/win32_coreaudio_driver.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
// clang-format on

#include <cstring>
#include <utility>

#include "mixer/endpoint_scale.h"
#include "mixer/mixer_control.h"

namespace sorami {

namespace {

// Owns one reference to a COM interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For out-parameters: drops what is held, then lets the call fill it.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// COM for this (the user-interface) thread, undone only if this call did it.
class ComApartment {
 public:
  ComApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised the same way, still counted. RPC_E_CHANGED_MODE:
    // someone chose another model; COM is usable, but the count is not ours.
    owned_ = SUCCEEDED(hr);
    usable_ = owned_ || hr == RPC_E_CHANGED_MODE;
  }
  ~ComApartment() {
    if (owned_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool usable() const { return usable_; }

 private:
  bool owned_ = false;
  bool usable_ = false;
};

}  // namespace

struct CoreAudioMixerDriver::State {
  // Declared first so that it is undone after every interface below is released.
  ComApartment apartment;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IAudioEndpointVolume> volume;
};

CoreAudioMixerDriver::CoreAudioMixerDriver() = default;
CoreAudioMixerDriver::~CoreAudioMixerDriver() = default;

bool CoreAudioMixerDriver::OpenDevice0() {
  // The apartment is entered once, at the first open, and kept for the driver's life.
  if (!state_) state_ = std::make_unique<State>();
  if (!state_->apartment.usable()) return false;
  state_->volume.Reset();
  if (state_->enumerator) return true;
  // Fails on systems before Vista, which have no endpoint API.
  return SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IMMDeviceEnumerator), state_->enumerator.PutVoid()));
}

void CoreAudioMixerDriver::Close() {
  if (!state_) return;
  state_->volume.Reset();
  state_->enumerator.Reset();
}

bool CoreAudioMixerDriver::FindLine(std::uint32_t componentType, std::uint32_t& lineId) {
  if (!state_ || !state_->enumerator || componentType != kComponentTypeDstSpeakers) return false;
  state_->volume.Reset();
  ComPtr<IMMDevice> device;
  if (FAILED(state_->enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.Put()))) {
    return false;
  }
  if (FAILED(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                              state_->volume.PutVoid()))) {
    state_->volume.Reset();
    return false;
  }
  lineId = kSpeakersLineId;
  return true;
}

bool CoreAudioMixerDriver::FindControl(std::uint32_t lineId, std::uint32_t controlType,
                                       MixerControl& control) {
  if (!state_ || !state_->volume || lineId != kSpeakersLineId) return false;
  const bool isVolume = controlType == kControlTypeVolume;
  if (!isVolume && controlType != kControlTypeMute) return false;
  // Filled as the system fills a MIXERCONTROLA: its size, one uniform value.
  control.cbStruct = kSystemMixerControlSize;
  control.dwControlID = isVolume ? kVolumeId : kMuteId;
  control.dwControlType = controlType;
  control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
  control.cMultipleItems = 0;
  std::strcpy(control.szShortName, isVolume ? "Volume" : "Mute");
  std::strcpy(control.szName, isVolume ? "Master Volume" : "Master Mute");
  control.lMinimum = 0;
  control.lMaximum = isVolume ? kEndpointVolumeMax : 1;
  return true;
}

bool CoreAudioMixerDriver::ReadValue(std::uint32_t controlId, std::int32_t& value) {
  if (!state_ || !state_->volume) return false;
  if (controlId == kVolumeId) {
    float scalar = 0.0f;
    if (FAILED(state_->volume->GetMasterVolumeLevelScalar(&scalar))) return false;
    value = EndpointScalarToValue(scalar);
    return true;
  }
  if (controlId == kMuteId) {
    BOOL muted = FALSE;
    if (FAILED(state_->volume->GetMute(&muted))) return false;
    value = muted ? 1 : 0;
    return true;
  }
  return false;
}

bool CoreAudioMixerDriver::WriteValue(std::uint32_t controlId, std::int32_t value) {
  if (!state_ || !state_->volume) return false;
  if (controlId == kVolumeId) {
    return SUCCEEDED(
        state_->volume->SetMasterVolumeLevelScalar(ValueToEndpointScalar(value), nullptr));
  }
  if (controlId == kMuteId) {
    // S_FALSE (already in that state) is a success too.
    return SUCCEEDED(state_->volume->SetMute(value != 0 ? TRUE : FALSE, nullptr));
  }
  return false;
}

}  // namespace sorami
