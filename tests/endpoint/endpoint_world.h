// The scripted endpoint's world: the devices, the defaults, the audio
// service, and a record of what the program under test did to them. It is
// kept in a text file that the test writes before a run and reads back
// afterwards; while a run goes on, the test changes it by command files
// (endpoint_module.cpp applies them). One line per item, fields by tabs:
//
//   service  running|stopped
//   device   ID  render|capture  active|disabled|notpresent|unplugged  MUTED(0|1)
//            MASTER  BALANCE(comma separated, the loudest 1)  NAME  DESCRIPTION
//   default  render|capture  console|multimedia|communications  ID
//   refuse   default|writes  0|1
//   count    NAME  N           (announced, volume_writes, mute_writes, ...)
//   seen     CAUSES            (what made the reads since the last outside change, in
//                               order: poll, announcement, other; comma separated)
//   log      TEXT              (SetDefaultEndpoint calls, in order)
//   armed    COMMAND           (applied at the program's first volume read once an
//                               enumerator that lists the devices also listens: its start)
//   session  ID  DEVICE  inactive|active  PID  NAME
//                              (an audio session on DEVICE, in the order they began; PID 0:
//                               no single process; NAME: its display name, may be empty)
//
// A PID in the file or in a command may also be "self" (the process the DLL runs in: the
// program under test), "exe:NAME" (the first running process of that executable name), or
// "-" (none); each is kept as the number it names.
#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
#include <audiopolicy.h>
// clang-format on

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace endpoint {

struct Device {
  std::wstring id;
  EDataFlow flow = eRender;
  DWORD state = DEVICE_STATE_ACTIVE;
  bool muted = false;
  float master = 1.0f;
  std::vector<float> balance{1.0f, 1.0f};
  std::wstring name;
  std::wstring description;
  // Counts the device's lives: an endpoint activated in an earlier one is invalid.
  unsigned generation = 0;

  float Channel(std::size_t index) const { return master * balance[index]; }
};

// An audio session: one program's stream on a device (a recording, on a capture device).
struct Session {
  std::wstring id;
  std::wstring device;
  AudioSessionState state = AudioSessionStateInactive;
  DWORD pid = 0;  // 0: no single process
  std::wstring name;
};

// What the program under test is told, in the order it happened.
struct Event {
  enum class Kind {
    Volume,
    DefaultChanged,
    Added,
    Removed,
    StateChanged,
    Renamed,
    SessionCreated,       // id: the device; session: the new one
    SessionState,         // state: the session's AudioSessionState
    SessionDisconnected,  // state: the AudioSessionDisconnectReason
    SessionRenamed,
  };
  Event(Kind what, std::wstring device, EDataFlow of, ERole as = eConsole, DWORD value = 0,
        GUID by = {}, std::wstring ofSession = {})
      : kind(what),
        id(std::move(device)),
        flow(of),
        role(as),
        state(value),
        context(by),
        session(std::move(ofSession)) {}

  Kind kind;
  std::wstring id;  // empty for a default that is no device
  EDataFlow flow;
  ERole role;
  DWORD state;
  GUID context;          // of a volume change: who made it
  std::wstring session;  // of a session's event
};

class World {
 public:
  bool serviceRunning = true;
  std::vector<Device> devices;
  std::vector<Session> sessions;
  bool refuseDefault = false;
  bool refuseWrites = false;
  std::map<std::string, long> counts;
  std::string seen;                     // what made the reads since the last outside change
  std::optional<std::wstring> watched;  // the device of the last outside change
  std::vector<std::string> log;
  std::vector<std::string> armed;
  bool listingListener = false;  // an enumerator has both listed and registered a listener

  Device* Find(std::wstring_view id);
  Session* FindSession(std::wstring_view id);
  // The default device of a flow and role; nullptr without one.
  Device* Default(EDataFlow flow, ERole role);
  void SetDefault(EDataFlow flow, ERole role, std::wstring_view id) {
    defaults_[flow == eRender ? 0 : 1][role] = std::wstring(id);
  }

  // Reads the file; false when there is none or it cannot be read (the world stays as it is).
  bool Load(const std::wstring& path);
  // Writes it whole, by a new file put in place of the old, so the test never reads half.
  void Save(const std::wstring& path) const;

  // Applies one command line (see endpoint_module.cpp); the events it causes
  // are appended. An unknown command is logged and changes nothing.
  void Apply(std::string_view line, const GUID& outside, std::vector<Event>& events);

 private:
  // The system's own choice of a new default after the old one went: the
  // first active device of that flow, every role, each change told.
  void ReplaceDefaults(std::wstring_view gone, EDataFlow flow, std::vector<Event>& events);
  // A first active device of a flow becomes its default where there is none.
  void FillDefaults(const Device& device, std::vector<Event>& events);
  // The sessions on DEVICE (every device: empty) end for REASON, each one told.
  void DisconnectSessions(std::wstring_view device, AudioSessionDisconnectReason reason,
                          std::vector<Event>& events);
  // A session's command (session, session_state, session_name, session_end); false
  // when VERB is none of them.
  bool ApplySession(const std::vector<std::string>& f, std::vector<Event>& events);
  std::wstring defaults_[2][3];
};

std::string Utf8(std::wstring_view text);
std::wstring Utf16(std::string_view text);
// A process id as the file or a command gives it (see above); 0 for none or one not found.
DWORD ProcessIdOf(std::string_view text);

}  // namespace endpoint
