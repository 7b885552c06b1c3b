// The scripted endpoint's "audio system" in the program's process: the world
// behind one lock, the callbacks the program registered, and the system's
// own thread that applies the test's commands and tells the program of
// every change, as the real system tells from threads of its own.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
#include <audiopolicy.h>
// clang-format on

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "mixer/win32/com.h"
#include "tests/endpoint/endpoint_world.h"

namespace endpoint {

class System {
 public:
  // The one system of the process; its thread starts with the first use.
  static System& Get();
  // Only through Get(): loads the world and starts the system's thread.
  System();

  // Runs CHANGE on the world under the lock and saves it; EVENTS it adds are
  // told from the system's thread afterwards.
  void Change(const std::function<void(World& world, std::vector<Event>& events)>& change);
  // Reads the world under the lock.
  template <typename Result>
  Result Read(const std::function<Result(World& world)>& read) {
    std::lock_guard<std::mutex> hold(lock_);
    return read(world_);
  }

  void AddClient(IMMNotificationClient* client);
  void RemoveClient(IMMNotificationClient* client);
  void AddVolumeCallback(const std::wstring& id, unsigned generation,
                         IAudioEndpointVolumeCallback* callback);
  void RemoveVolumeCallback(IAudioEndpointVolumeCallback* callback);
  // A session manager's listener for new sessions on the device ID, for its life GENERATION.
  void AddSessionClient(const std::wstring& id, unsigned generation,
                        IAudioSessionNotification* client);
  // False when CLIENT was not registered.
  bool RemoveSessionClient(IAudioSessionNotification* client);
  // A session control's listener for the session ID's changes.
  void AddSessionEvents(const std::wstring& id, IAudioSessionEvents* events);
  bool RemoveSessionEvents(const std::wstring& id, IAudioSessionEvents* events);

  // What the program's thread is dispatching now: the message last taken
  // from its queue, so that a read can say whether a poll or an announcement made it.
  void WatchThisThread();
  UINT Dispatching() const { return dispatching_; }

 private:
  static DWORD WINAPI Run(void* self);
  static LRESULT CALLBACK MessageTaken(int code, WPARAM how, LPARAM message);
  void TakeCommands();
  void Tell(const std::vector<Event>& events);
  void TellSession(const Event& event);

  std::mutex lock_;
  World world_;
  std::wstring directory_;  // the state file and the command folder
  HANDLE wake_ = nullptr;   // set when events wait to be told
  std::vector<Event> pending_;
  std::vector<sorami::ComPtr<IMMNotificationClient>> clients_;
  struct VolumeCallback {
    std::wstring id;
    unsigned generation;
    sorami::ComPtr<IAudioEndpointVolumeCallback> callback;
  };
  std::vector<VolumeCallback> volumeCallbacks_;
  struct SessionClient {
    std::wstring device;
    unsigned generation;
    sorami::ComPtr<IAudioSessionNotification> client;
  };
  std::vector<SessionClient> sessionClients_;
  struct SessionEvents {
    std::wstring session;
    sorami::ComPtr<IAudioSessionEvents> events;
  };
  std::vector<SessionEvents> sessionEvents_;
  DWORD watchedThread_ = 0;
  volatile UINT dispatching_ = 0;
};

// The event context of every change the test makes: someone else's.
inline constexpr GUID kOutsideContext = {
    0x5c0a0c0e, 0x7e57, 0x4a11, {0x9d, 0x01, 0x0f, 0x05, 0x1d, 0xe0, 0x00, 0x01}};

}  // namespace endpoint
