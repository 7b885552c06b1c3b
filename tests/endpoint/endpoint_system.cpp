/*
 * Keeps the scripted world and the program's registered callbacks behind one mutex, and delivers
 * events from a thread of its own. The program's calls alter the world through Change, which
 * leaves events in pending_ and sets wake_; command files alter it in TakeCommands, on the thread
 * itself. Both paths end in Tell, which copies the matching callbacks under the lock and calls
 * them after letting it go. The mutex isn't recursive, so code that holds it must not call Change
 * or Read.
 */
#include "tests/endpoint/endpoint_system.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "mixer/win32/coreaudio_driver.h"  // kFriendlyName
#include "platform/win32/announcements.h"
#include "tests/endpoint/endpoint_objects.h"

namespace endpoint {

namespace {

// Where the test keeps the world: SORAMI_ENDPOINT_DIR, a Windows path.
std::wstring Directory() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"SORAMI_ENDPOINT_DIR", buffer, MAX_PATH);
  // The call returns the length without the terminator, 0 when the variable is unset, or the
  // larger size it needs when the buffer is too small. A path that is too long therefore falls
  // back to the working directory, as a missing one does.
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring(L".");
}

// A second reference, taken while the lock still guards the list, keeps the callback alive for the
// call even if the program removes it meanwhile. A removed listener can therefore still get an
// event that was already being delivered.
template <typename T>
sorami::ComPtr<T> Share(const sorami::ComPtr<T>& held) {
  return sorami::AddReference(held.get());
}

}  // namespace

System& System::Get() {
  // Never destroyed: its thread, and the program's objects it holds, last as
  // long as the process, past any static destructor.
  static System* const system = std::make_unique<System>().release();
  return *system;
}

// The thread starts last because Run uses directory_, world_ and wake_ at once. The event resets
// itself after one successful wait, and closing the thread's handle doesn't stop the thread.
System::System() : directory_(Directory()) {
  world_.Load(directory_ + L"\\state.txt");
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(CreateThread(nullptr, 0, Run, this, 0, nullptr));
}

// CHANGE is handed pending_ itself, which may still hold events of earlier calls, so it has to
// append and not replace. The world is saved even if CHANGE altered nothing, and the caller waits
// for the file.
void System::Change(const std::function<void(World&, std::vector<Event>&)>& change) {
  std::lock_guard<std::mutex> hold(lock_);
  change(world_, pending_);
  world_.Save(directory_ + L"\\state.txt");
  if (!pending_.empty()) SetEvent(wake_);
}

void System::AddClient(IMMNotificationClient* client) {
  sorami::ComPtr<IMMNotificationClient> held = sorami::AddReference(client);
  std::lock_guard<std::mutex> hold(lock_);
  clients_.push_back(std::move(held));
}

void System::RemoveClient(IMMNotificationClient* client) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(clients_, [client](const auto& held) { return held.get() == client; });
}

// Tell compares GENERATION with the device's own at delivery and passes the entry over when they
// differ, though it stays in the list. Registered at 3, a callback hears nothing once the device
// stands at 4.
void System::AddVolumeCallback(const std::wstring& id, unsigned generation,
                               IAudioEndpointVolumeCallback* callback) {
  sorami::ComPtr<IAudioEndpointVolumeCallback> held = sorami::AddReference(callback);
  std::lock_guard<std::mutex> hold(lock_);
  volumeCallbacks_.push_back({id, generation, std::move(held)});
}

void System::RemoveVolumeCallback(IAudioEndpointVolumeCallback* callback) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(volumeCallbacks_,
                [callback](const VolumeCallback& held) { return held.callback.get() == callback; });
}

void System::AddSessionClient(const std::wstring& id, unsigned generation,
                              IAudioSessionNotification* client) {
  sorami::ComPtr<IAudioSessionNotification> held = sorami::AddReference(client);
  {
    // This block ends before Change is called, since Change locks the same mutex.
    std::lock_guard<std::mutex> hold(lock_);
    sessionClients_.push_back({id, generation, std::move(held)});
  }
  Change([](World& world, std::vector<Event>&) { ++world.counts["session_notifications"]; });
}

bool System::RemoveSessionClient(IAudioSessionNotification* client) {
  std::size_t removed = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    removed = std::erase_if(sessionClients_, [client](const SessionClient& held) {
      return held.client.get() == client;
    });
  }
  if (removed) {
    Change([](World& world, std::vector<Event>&) { --world.counts["session_notifications"]; });
  }
  return removed != 0;
}

void System::AddSessionEvents(const std::wstring& id, IAudioSessionEvents* events) {
  sorami::ComPtr<IAudioSessionEvents> held = sorami::AddReference(events);
  {
    std::lock_guard<std::mutex> hold(lock_);
    sessionEvents_.push_back({id, std::move(held)});
  }
  Change([](World& world, std::vector<Event>&) { ++world.counts["session_listeners"]; });
}

bool System::RemoveSessionEvents(const std::wstring& id, IAudioSessionEvents* events) {
  std::size_t removed = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    removed = std::erase_if(sessionEvents_, [&](const SessionEvents& held) {
      return held.session == id && held.events.get() == events;
    });
  }
  if (removed) {
    Change([](World& world, std::vector<Event>&) { --world.counts["session_listeners"]; });
  }
  return removed != 0;
}

void System::WatchThisThread() {
  if (watchedThread_ != 0) return;
  watchedThread_ = GetCurrentThreadId();
  SetWindowsHookExW(WH_GETMESSAGE, MessageTaken, nullptr, watchedThread_);
}

LRESULT CALLBACK System::MessageTaken(int code, WPARAM how, LPARAM message) {
  // A peek that leaves the message in the queue passes through the hook too, so without the
  // PM_REMOVE test one message could be counted twice.
  if (code == HC_ACTION && how == PM_REMOVE) {
    const UINT taken = reinterpret_cast<const MSG*>(message)->message;
    System& system = Get();
    // Stays set until the next message is taken, so it covers the whole handling of this one.
    system.dispatching_ = taken;
    if (taken == sorami::win32::kMixerChangedMessage) {
      system.Change([](World& world, std::vector<Event>&) { ++world.counts["announced"]; });
    }
  }
  return CallNextHookEx(nullptr, code, how, message);
}

DWORD WINAPI System::Run(void* self) {
  System& system = *static_cast<System*>(self);
  for (;;) {
    // Wakes on the event or after 20 ms; the timeout is what finds command files, as nothing here
    // signals wake_ for them.
    WaitForSingleObject(system.wake_, 20);
    system.TakeCommands();
    std::vector<Event> events;
    {
      std::lock_guard<std::mutex> hold(system.lock_);
      // Swapping empties pending_ in one step, and Tell then runs without the lock: a callback
      // that led back into Change would otherwise block on it.
      events.swap(system.pending_);
    }
    system.Tell(events);
  }
}

// Each command file (commands\*.cmd, in the order of their names) is applied
// whole, its events told, and then deleted: a file gone is a command done.
void System::TakeCommands() {
  const std::wstring folder = directory_ + L"\\commands\\";
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"*.cmd").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Plain character order: 10.cmd comes before 2.cmd, so numbered files need leading zeros, as in
  // 02.cmd.
  std::sort(names.begin(), names.end());
  for (const std::wstring& name : names) {
    const std::wstring path = folder + name;
    std::string text;
    {
      std::ifstream file(path.c_str(), std::ios::binary);
      std::ostringstream read;
      read << file.rdbuf();
      text = read.str();
    }
    std::vector<Event> events;
    {
      std::lock_guard<std::mutex> hold(lock_);
      std::istringstream lines(text);
      std::string line;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "load": the world as the test wrote it anew, told to nobody.
        if (line == "load") {
          world_.Load(directory_ + L"\\state.txt");
        } else if (!line.empty()) {
          world_.Apply(line, kOutsideContext, events);
        }
      }
      world_.Save(directory_ + L"\\state.txt");
      // Events already waiting are told ahead of this file's, and clearing pending_ keeps Run from
      // telling them again.
      events.insert(events.begin(), pending_.begin(), pending_.end());
      pending_.clear();
    }
    Tell(events);
    DeleteFileW(path.c_str());
  }
}

// A session's event, to the listeners of its device (a new session) or of
// the session itself, from this thread as the system's own would.
void System::TellSession(const Event& event) {
  std::vector<sorami::ComPtr<IAudioSessionNotification>> clients;
  std::vector<sorami::ComPtr<IAudioSessionEvents>> listeners;
  std::wstring name;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // For a new session event.id is its device. If that device has gone or its generation has
    // moved on, no client is picked and nobody hears of the session.
    const Device* device = world_.Find(event.id);
    for (const SessionClient& held : sessionClients_) {
      if (device && held.device == event.id && held.generation == device->generation) {
        clients.push_back(Share(held.client));
      }
    }
    for (const SessionEvents& held : sessionEvents_) {
      // Matched by ID and not through the world, because an ended or disconnected session has
      // already been erased by the time this runs.
      if (held.session == event.session) listeners.push_back(Share(held.events));
    }
    // The name is the current one: two renames of a session in one command file are both told with
    // the second name.
    if (const Session* session = world_.FindSession(event.session)) name = session->name;
  }
  switch (event.kind) {
    case Event::Kind::SessionCreated:
      for (const auto& client : clients) {
        sorami::ComPtr<IAudioSessionControl> control;
        if (SUCCEEDED(NewSessionControl(event.session, control.Put()))) {
          client->OnSessionCreated(control.get());
        }
      }
      break;
    case Event::Kind::SessionState:
      for (const auto& listener : listeners) {
        listener->OnStateChanged(static_cast<AudioSessionState>(event.state));
      }
      break;
    case Event::Kind::SessionDisconnected:
      for (const auto& listener : listeners) {
        listener->OnSessionDisconnected(static_cast<AudioSessionDisconnectReason>(event.state));
      }
      break;
    default:
      for (const auto& listener : listeners) listener->OnDisplayNameChanged(name.c_str(), nullptr);
      break;
  }
}

void System::Tell(const std::vector<Event>& events) {
  for (const Event& event : events) {
    // Relies on the session kinds standing last in the enumeration; a device kind added after them
    // would be sent to TellSession.
    if (event.kind >= Event::Kind::SessionCreated) {
      TellSession(event);
      continue;
    }
    std::vector<sorami::ComPtr<IMMNotificationClient>> clients;
    std::vector<sorami::ComPtr<IAudioEndpointVolumeCallback>> callbacks;
    std::vector<BYTE> data;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (const auto& client : clients_) clients.push_back(Share(client));
      const Device* device = world_.Find(event.id);
      if (event.kind == Event::Kind::Volume && device) {
        for (const VolumeCallback& held : volumeCallbacks_) {
          if (held.id == event.id && held.generation == device->generation) {
            callbacks.push_back(Share(held.callback));
          }
        }
        const std::size_t channels = device->balance.size();
        // The structure already holds one channel, so this is a float more than needed: two
        // channels take 28 + 8 = 36 bytes and get 32 + 8 = 40. With the device gone data stays
        // empty, but then so does callbacks.
        data.resize(sizeof(AUDIO_VOLUME_NOTIFICATION_DATA) + channels * sizeof(float));
        auto* told = reinterpret_cast<AUDIO_VOLUME_NOTIFICATION_DATA*>(data.data());
        told->guidEventContext = event.context;
        told->bMuted = device->muted;
        // Levels are read at delivery: a file that sets 0.2 and then 0.8 on a device leads to two
        // notifications of 0.8.
        told->fMasterVolume = device->master;
        told->nChannels = static_cast<UINT>(channels);
        for (std::size_t i = 0; i < channels; ++i) told->afChannelVolumes[i] = device->Channel(i);
      }
    }
    // ReplaceDefaults leaves the ID empty when no default is left, which the interface expresses
    // as a null pointer.
    const wchar_t* id = event.id.empty() ? nullptr : event.id.c_str();
    switch (event.kind) {
      case Event::Kind::Volume: {
        for (const auto& callback : callbacks) {
          callback->OnNotify(reinterpret_cast<AUDIO_VOLUME_NOTIFICATION_DATA*>(data.data()));
        }
        // Counted once told, so that the test knows a callback has been made.
        const bool outside = IsEqualGUID(event.context, kOutsideContext);
        const long told = static_cast<long>(callbacks.size());
        Change([&](World& world, std::vector<Event>&) {
          world.counts[outside ? "told_outside" : "told_own"] += told;
        });
        break;
      }
      case Event::Kind::DefaultChanged:
        for (const auto& client : clients)
          client->OnDefaultDeviceChanged(event.flow, event.role, id);
        break;
      case Event::Kind::Added:
        for (const auto& client : clients) client->OnDeviceAdded(id);
        break;
      case Event::Kind::Removed:
        for (const auto& client : clients) client->OnDeviceRemoved(id);
        break;
      case Event::Kind::StateChanged:
        for (const auto& client : clients) client->OnDeviceStateChanged(id, event.state);
        break;
      case Event::Kind::Renamed:
        for (const auto& client : clients)
          client->OnPropertyValueChanged(id, sorami::kFriendlyName);
        break;
      default:
        break;
    }
  }
}

}  // namespace endpoint
