#include "mixer/win32/recording_sessions.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <audiopolicy.h>
// clang-format on

#include <utility>

#include "mixer/win32/com.h"
#include "platform/win32/text.h"

namespace sorami {

namespace {

// A new session on the endpoint, or a session's change of state or name, or
// its end: news for the widget's thread, which lists the sessions again.
class SessionWatch final : public ComObject<IAudioSessionNotification, IAudioSessionEvents> {
 public:
  void Use(DeviceListener& listener) { listener_ = AddReference(&listener); }

  HRESULT STDMETHODCALLTYPE OnSessionCreated(IAudioSessionControl*) override { return Told(); }
  HRESULT STDMETHODCALLTYPE OnStateChanged(AudioSessionState) override { return Told(); }
  HRESULT STDMETHODCALLTYPE OnSessionDisconnected(AudioSessionDisconnectReason) override {
    return Told();
  }
  HRESULT STDMETHODCALLTYPE OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return Told(); }
  HRESULT STDMETHODCALLTYPE OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSimpleVolumeChanged(float, BOOL, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnChannelVolumeChanged(DWORD, float*, DWORD, LPCGUID) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }

 private:
  HRESULT Told() {
    if (listener_) listener_->SessionsChanged();
    return S_OK;
  }

  ComPtr<DeviceListener> listener_;  // set before any registration
};

// The system tells of new sessions only to a process with a multithreaded
// apartment, and the widget's thread is single-threaded: a thread of its own
// stays in one for as long as the sessions are followed.
class MultithreadedApartment {
 public:
  MultithreadedApartment()
      : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (ready_ && stop_) thread_ = CreateThread(nullptr, 0, Stay, this, 0, nullptr);
    if (thread_) WaitForSingleObject(ready_, INFINITE);
  }
  ~MultithreadedApartment() {
    if (thread_) {
      SetEvent(stop_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    for (const HANDLE event : {ready_, stop_}) {
      if (event) CloseHandle(event);
    }
  }
  MultithreadedApartment(const MultithreadedApartment&) = delete;
  MultithreadedApartment& operator=(const MultithreadedApartment&) = delete;

 private:
  static DWORD WINAPI Stay(void* self) {
    const auto& apartment = *static_cast<const MultithreadedApartment*>(self);
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetEvent(apartment.ready_);
    WaitForSingleObject(apartment.stop_, INFINITE);
    if (SUCCEEDED(hr)) CoUninitialize();
    return 0;
  }

  HANDLE ready_;
  HANDLE stop_;
  HANDLE thread_ = nullptr;
};

using QueryImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

// What the session is called where the sound settings list its program.
std::string SessionName(IAudioSessionControl2& session, DWORD pid) {
  std::string name;
  LPWSTR display = nullptr;
  if (SUCCEEDED(session.GetDisplayName(&display)) && display) {
    name = win32::Narrow(display);
    CoTaskMemFree(display);
  }
  if (name.empty() && pid != 0) name = ProcessName(pid);
  return name.empty() ? std::string("?") : name;
}

}  // namespace

std::string ProcessName(DWORD pid) {
  // Looked up, not imported: the program also starts where kernel32 lacks it.
  const auto query = reinterpret_cast<QueryImageName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
  if (!query) return {};
  constexpr DWORD kQueryLimitedInformation = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
  const HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  const bool read = query(process, 0, path, &length) != FALSE;
  CloseHandle(process);
  if (!read) return {};
  const wchar_t* file = path;
  for (const wchar_t* at = path; *at; ++at) {
    if (*at == L'\\' || *at == L'/') file = at + 1;
  }
  return win32::Narrow(file);
}

struct RecordingSessions::State {
  struct Watched {
    ComPtr<IAudioSessionControl2> control;
    ComPtr<SessionWatch> watch;
  };

  explicit State(DeviceListener& told) : listener(told) {}

  void Forget() {
    for (Watched& session : sessions) {
      session.control->UnregisterAudioSessionNotification(session.watch.get());
    }
    sessions.clear();
  }
  ComPtr<SessionWatch> NewWatch() {
    ComPtr<SessionWatch> watch = MakeComObject<SessionWatch>();
    watch->Use(listener);
    return watch;
  }

  MultithreadedApartment apartment;  // first: left after every interface below is released
  DeviceListener& listener;
  unsigned seen = 0;  // the listener's session count as last taken in
  ComPtr<IAudioSessionManager2> manager;
  ComPtr<SessionWatch> created;  // registered on the manager while it is held
  std::vector<Watched> sessions;
};

RecordingSessions::RecordingSessions(DeviceListener& listener)
    : state_(std::make_unique<State>(listener)) {}

RecordingSessions::~RecordingSessions() {
  Drop();
}

void RecordingSessions::Follow(IMMDevice& device) {
  Drop();
  State& s = *state_;
  if (FAILED(device.Activate(__uuidof(IAudioSessionManager2), CLSCTX_INPROC_SERVER, nullptr,
                             s.manager.PutVoid())) ||
      !s.manager) {
    s.manager.Reset();
    return;
  }
  // Registered before the listing, so that no session begins unseen between the two.
  ComPtr<SessionWatch> created = s.NewWatch();
  if (SUCCEEDED(s.manager->RegisterSessionNotification(created.get()))) {
    s.created = std::move(created);
  }
  s.listener.Seen();
  s.seen = s.listener.changes().sessions;
  List();
}

void RecordingSessions::Drop() {
  State& s = *state_;
  s.Forget();
  if (s.manager && s.created) s.manager->UnregisterSessionNotification(s.created.get());
  s.created.Reset();
  s.manager.Reset();
  programs_.clear();
}

void RecordingSessions::ReadAnnouncements() {
  State& s = *state_;
  if (!s.manager) return;
  s.listener.Seen();
  const unsigned now = s.listener.changes().sessions;
  if (now == s.seen) return;
  s.seen = now;
  List();
}

// Every session is watched, an inactive one may begin to record; the
// program's own are no recordings, and an expired one is gone.
void RecordingSessions::List() {
  State& s = *state_;
  s.Forget();
  programs_.clear();
  ComPtr<IAudioSessionEnumerator> list;
  int count = 0;
  if (FAILED(s.manager->GetSessionEnumerator(list.Put())) || !list ||
      FAILED(list->GetCount(&count))) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    ComPtr<IAudioSessionControl> listed;
    ComPtr<IAudioSessionControl2> session;
    if (FAILED(list->GetSession(i, listed.Put())) || !listed ||
        FAILED(listed->QueryInterface(__uuidof(IAudioSessionControl2), session.PutVoid())) ||
        !session) {
      continue;
    }
    DWORD pid = 0;
    if (FAILED(session->GetProcessId(&pid))) pid = 0;
    AudioSessionState state = AudioSessionStateExpired;
    if ((pid != 0 && pid == GetCurrentProcessId()) || FAILED(session->GetState(&state)) ||
        state == AudioSessionStateExpired) {
      continue;
    }
    ComPtr<SessionWatch> watch = s.NewWatch();
    // One whose end would go untold would show as recording for ever: left out.
    if (FAILED(session->RegisterAudioSessionNotification(watch.get()))) continue;
    if (state == AudioSessionStateActive) programs_.push_back(SessionName(*session.get(), pid));
    s.sessions.push_back({std::move(session), std::move(watch)});
  }
}

}  // namespace sorami
