#include "mixer/win32/device_events.h"

#include <objbase.h>

#include <utility>

#include "platform/win32/announcements.h"

namespace sorami {

namespace {

HRESULT SystemEnumerator(IMMDeviceEnumerator** enumerator) {
  // Fails on systems before Vista, which have no endpoint API.
  return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                          __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator));
}

}  // namespace

HRESULT STDMETHODCALLTYPE DeviceListener::OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                                 LPCWSTR) {
  if (flow == flow_ && role == eConsole) {
    ++endpoint_;
    ++list_;
    Announce();
  }
  return S_OK;
}

// The device in use may be the one disabled, unplugged or removed.
HRESULT STDMETHODCALLTYPE DeviceListener::OnDeviceStateChanged(LPCWSTR, DWORD) {
  ++endpoint_;
  ++list_;
  Announce();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DeviceListener::OnDeviceRemoved(LPCWSTR) {
  ++endpoint_;
  ++list_;
  Announce();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DeviceListener::OnDeviceAdded(LPCWSTR) {
  ++list_;
  Announce();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DeviceListener::OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) {
  if (IsEqualGUID(key.fmtid, kFriendlyName.fmtid) && key.pid == kFriendlyName.pid) {
    ++names_;
    ++list_;
    Announce();
  }
  return S_OK;
}

void DeviceListener::AnnounceTo(const Announcements* to) {
  const HWND window = to ? to->window() : nullptr;
  window_ = window;
  if (window && missed_.exchange(false)) Post(window);
}

void DeviceListener::Announce() {
  HWND window = window_;
  if (!window) {
    // Kept for AnnounceTo; unless the window came meanwhile and missed it.
    missed_ = true;
    window = window_;
    if (!window || !missed_.exchange(false)) return;
  }
  Post(window);
}

// One message until a follower has looked: a burst of changes (someone
// dragging the system's slider) is one poll, not dozens.
void DeviceListener::Post(HWND window) {
  if (posted_.exchange(true)) return;
  if (!Announcements(window).Announce()) posted_ = false;
}

DeviceEvents::DeviceEvents(EDataFlow flow) : DeviceEvents(SystemEnumerator, flow) {}
DeviceEvents::DeviceEvents(DeviceEnumeratorFactory makeEnumerator, EDataFlow flow)
    : makeEnumerator_(std::move(makeEnumerator)), flow_(flow) {
  listener_->Follow(flow);
}
DeviceEvents::~DeviceEvents() {
  users_ = 1;
  Stop();
}

bool DeviceEvents::Start() {
  if (!apartment_.usable()) return false;
  if (!enumerator_ && FAILED(makeEnumerator_(enumerator_.Put()))) {
    enumerator_.Reset();
    return false;
  }
  if (!registered_) {
    registered_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(listener_.get()));
  }
  ++users_;
  return true;
}

void DeviceEvents::Stop() {
  if (users_ == 0 || --users_ > 0) return;
  if (enumerator_ && registered_) {
    enumerator_->UnregisterEndpointNotificationCallback(listener_.get());
  }
  registered_ = false;
  enumerator_.Reset();
}

}  // namespace sorami
