// The system's device events for the whole program: one device enumerator
// and one listener registered on it, shared by the volume driver (which
// follows the default endpoint) and the outputs list (which shows every
// endpoint), of one data flow: render for the output's widget, capture for
// the microphone's. The listener only counts what changed and posts one
// kMixerChangedMessage to the widget window; each follower compares the
// counts with those it last took in, on the window's own thread.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <atomic>
#include <functional>

#include "mixer/win32/com.h"
#include "platform/win32/announcements.h"

namespace sorami {

// PKEY_Device_FriendlyName: "Speakers (High Definition Audio)", as the
// system's sound settings show it.
inline constexpr PROPERTYKEY kFriendlyName{
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// Makes the device enumerator; tests hand in their own.
using DeviceEnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator** enumerator)>;

// Counts that only grow, one per kind of change.
struct DeviceChanges {
  // The default endpoint of the flow followed changed, or a device went or changed its state.
  unsigned endpoint = 0;
  // What a list of the outputs shows: all of the above, a device added, a name changed.
  unsigned list = 0;
  // A device's friendly name changed.
  unsigned names = 0;
  // An audio session began on the endpoint followed, or one changed or ended.
  unsigned sessions = 0;
};

// What the enumerator and the endpoint volume report from the system's
// threads. Its announcement is also the endpoint volume callbacks', so that a
// burst of changes of any kind is one message until the window's thread looks.
class DeviceListener final : public ComObject<IMMNotificationClient> {
 public:
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override;
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) override;

  // Set before the listener is registered: the flow whose default it follows.
  void Follow(EDataFlow flow) { flow_ = flow; }
  DeviceChanges changes() const { return {endpoint_, list_, names_, sessions_}; }
  // From a session's notification, on the system's thread.
  void SessionsChanged() {
    ++sessions_;
    Announce();
  }
  // From here on changes are posted to TO's window (nullptr: to nobody); one
  // that came before, while nobody could be told (the start), is posted now.
  void AnnounceTo(const Announcements* to);
  // Posts kMixerChangedMessage, unless one is posted that nobody has looked at yet.
  void Announce();
  // A follower is about to look: the next change needs a message of its own.
  void Seen() { posted_ = false; }

 private:
  void Post(HWND window);

  std::atomic<unsigned> endpoint_{0};
  std::atomic<unsigned> list_{0};
  std::atomic<unsigned> names_{0};
  std::atomic<unsigned> sessions_{0};
  EDataFlow flow_ = eRender;
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> posted_{false};
  std::atomic<bool> missed_{false};  // a change came while there was no window
};

// The enumerator and the listener, shared by their followers: the first
// Start makes the enumerator and registers the listener, the last Stop lets
// both go.
class DeviceEvents {
 public:
  // FLOW: the default followed and the endpoints listed, eRender or eCapture.
  explicit DeviceEvents(EDataFlow flow = eRender);  // the system's enumerator
  explicit DeviceEvents(DeviceEnumeratorFactory makeEnumerator, EDataFlow flow = eRender);
  ~DeviceEvents();
  DeviceEvents(const DeviceEvents&) = delete;
  DeviceEvents& operator=(const DeviceEvents&) = delete;

  // False where there is no endpoint API (before Vista); then no Stop is due.
  bool Start();
  void Stop();
  // While started: the enumerator, and whether it tells of changes.
  IMMDeviceEnumerator* enumerator() const { return enumerator_.get(); }
  bool listening() const { return registered_; }
  DeviceListener& listener() const { return *listener_.get(); }
  EDataFlow flow() const { return flow_; }

 private:
  DeviceEnumeratorFactory makeEnumerator_;
  EDataFlow flow_;
  // Entered first so that it is left after every interface below is released.
  ComApartment apartment_;
  ComPtr<DeviceListener> listener_ = MakeComObject<DeviceListener>();
  ComPtr<IMMDeviceEnumerator> enumerator_;
  bool registered_ = false;
  int users_ = 0;
};

}  // namespace sorami
