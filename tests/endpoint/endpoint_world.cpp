/*
 * Holds the scripted world, stores it as tab-separated lines and turns the test's commands into
 * changes and events. Load and Save mirror each other, so a field added to one needs the same
 * place in the other. Apply tries a line as a session command first, then as one for a device or
 * the service, and appends the events in the order they are to be told. Nothing here locks or
 * calls a listener; the caller guards the World and delivers the events. Pointers from Find and
 * FindSession last until their vector changes.
 */
#include "tests/endpoint/endpoint_world.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace endpoint {

namespace {

// Indexed by ERole, whose values run console 0, multimedia 1, communications 2; RoleOf casts the
// index back, so the order is fixed.
constexpr const char* kRoles[] = {"console", "multimedia", "communications"};

struct StateName {
  DWORD state;
  const char* name;
};
constexpr StateName kStates[] = {{DEVICE_STATE_ACTIVE, "active"},
                                 {DEVICE_STATE_DISABLED, "disabled"},
                                 {DEVICE_STATE_NOTPRESENT, "notpresent"},
                                 {DEVICE_STATE_UNPLUGGED, "unplugged"}};

// Always yields at least one field, so callers may read f[0] unchecked, and keeps empty ones: an
// empty line gives one empty field, and a trailing tab adds one more.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t tab = line.find('\t', start);
    const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
    fields.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

float Number(const std::string& text) {
  return std::strtof(text.c_str(), nullptr);
}

// "1,0.5" gives two channels; an empty text gives none, which Load replaces with a single full
// channel.
std::vector<float> Numbers(const std::string& text) {
  std::vector<float> numbers;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) numbers.push_back(Number(part));
  return numbers;
}

std::optional<DWORD> StateOf(std::string_view name) {
  for (const StateName& state : kStates) {
    if (name == state.name) return state.state;
  }
  return std::nullopt;
}

const char* StateText(DWORD state) {
  for (const StateName& known : kStates) {
    if (state == known.state) return known.name;
  }
  return "active";
}

// Indexed by AudioSessionState: inactive 0, active 1, expired 2. Save looks names up by the
// state's number, and SessionStateOf casts back.
constexpr const char* kSessionStates[] = {"inactive", "active", "expired"};

std::optional<AudioSessionState> SessionStateOf(std::string_view name) {
  for (int state = 0; state < 3; ++state) {
    if (name == kSessionStates[state]) return static_cast<AudioSessionState>(state);
  }
  return std::nullopt;
}

// The first running process whose executable is NAME (no path, any case).
DWORD ProcessByName(const std::wstring& name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, name.c_str()) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

// Any word other than capture counts as render, a misspelt one included.
EDataFlow FlowOf(std::string_view name) {
  return name == "capture" ? eCapture : eRender;
}

std::optional<ERole> RoleOf(std::string_view name) {
  for (int role = 0; role < 3; ++role) {
    if (name == kRoles[role]) return static_cast<ERole>(role);
  }
  return std::nullopt;
}

}  // namespace

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call measures and the second fills. The explicit length means that no terminator is
  // counted or written.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring Utf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

DWORD ProcessIdOf(std::string_view text) {
  if (text == "self") return GetCurrentProcessId();
  // Gives 0 when no such program runs. The lookup happens when the line is read; Save then writes
  // the number found, so loading the saved file doesn't look again.
  if (text.substr(0, 4) == "exe:") return ProcessByName(Utf16(text.substr(4)));
  return static_cast<DWORD>(std::strtoul(std::string(text).c_str(), nullptr, 10));
}

Session* World::FindSession(std::wstring_view id) {
  for (Session& session : sessions) {
    if (session.id == id) return &session;
  }
  return nullptr;
}

Device* World::Find(std::wstring_view id) {
  for (Device& device : devices) {
    if (device.id == id) return &device;
  }
  return nullptr;
}

// A role can name a device that is inactive or not listed; that counts as having no default, and
// the stored ID stays.
Device* World::Default(EDataFlow flow, ERole role) {
  Device* device = Find(defaults_[flow == eRender ? 0 : 1][role]);
  return device && device->state == DEVICE_STATE_ACTIVE ? device : nullptr;
}

bool World::Load(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  if (!file) return false;
  // Filled apart from the live world, so lists are replaced and not appended to, and anything the
  // file doesn't mention goes back to the defaults of a new World. That includes watched, which
  // Save doesn't write.
  World loaded;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "service" && f.size() >= 2) {
      loaded.serviceRunning = f[1] != "stopped";
    } else if (f[0] == "device" && f.size() >= 9) {
      Device device;
      device.id = Utf16(f[1]);
      device.flow = FlowOf(f[2]);
      device.state = StateOf(f[3]).value_or(DEVICE_STATE_ACTIVE);
      device.muted = f[4] == "1";
      device.master = Number(f[5]);
      device.balance = Numbers(f[6]);
      if (device.balance.empty()) device.balance = {1.0f};
      device.name = Utf16(f[7]);
      device.description = Utf16(f[8]);
      if (f.size() >= 10) device.generation = static_cast<unsigned>(std::atol(f[9].c_str()));
      loaded.devices.push_back(std::move(device));
    } else if (f[0] == "default" && f.size() >= 4) {
      if (const std::optional<ERole> role = RoleOf(f[2])) {
        loaded.SetDefault(FlowOf(f[1]), *role, Utf16(f[3]));
      }
    } else if (f[0] == "refuse" && f.size() >= 3) {
      (f[1] == "default" ? loaded.refuseDefault : loaded.refuseWrites) = f[2] == "1";
    } else if (f[0] == "count" && f.size() >= 3) {
      loaded.counts[f[1]] = std::atol(f[2].c_str());
    } else if (f[0] == "seen" && f.size() >= 2) {
      loaded.seen = f[1];
    } else if (f[0] == "log" && f.size() >= 2) {
      // Cut from the whole line, 4 characters being "log" and its tab, since the entry may hold
      // tabs itself; f[1] would stop at the first one. The armed commands below are cut the same
      // way, after 6.
      loaded.log.push_back(line.substr(4));
    } else if (f[0] == "armed" && f.size() >= 2) {
      loaded.armed.push_back(line.substr(6));
    } else if (f[0] == "session" && f.size() >= 6) {
      loaded.sessions.push_back({Utf16(f[1]), Utf16(f[2]),
                                 SessionStateOf(f[3]).value_or(AudioSessionStateInactive),
                                 ProcessIdOf(f[4]), Utf16(f[5])});
    }
  }
  *this = std::move(loaded);
  return true;
}

void World::Save(const std::wstring& path) const {
  std::ostringstream out;
  out << "service\t" << (serviceRunning ? "running" : "stopped") << "\n";
  for (const Device& device : devices) {
    out << "device\t" << Utf8(device.id) << "\t" << (device.flow == eRender ? "render" : "capture")
        << "\t" << StateText(device.state) << "\t" << (device.muted ? 1 : 0) << "\t"
        << device.master << "\t";
    for (std::size_t i = 0; i < device.balance.size(); ++i) {
      out << (i ? "," : "") << device.balance[i];
    }
    out << "\t" << Utf8(device.name) << "\t" << Utf8(device.description) << "\t"
        << device.generation << "\n";
  }
  for (int flow = 0; flow < 2; ++flow) {
    for (int role = 0; role < 3; ++role) {
      if (defaults_[flow][role].empty()) continue;
      out << "default\t" << (flow == 0 ? "render" : "capture") << "\t" << kRoles[role] << "\t"
          << Utf8(defaults_[flow][role]) << "\n";
    }
  }
  out << "refuse\tdefault\t" << (refuseDefault ? 1 : 0) << "\n";
  out << "refuse\twrites\t" << (refuseWrites ? 1 : 0) << "\n";
  for (const auto& [name, count] : counts) out << "count\t" << name << "\t" << count << "\n";
  out << "seen\t" << seen << "\n";
  for (const std::string& entry : log) out << "log\t" << entry << "\n";
  for (const std::string& command : armed) out << "armed\t" << command << "\n";
  for (const Session& session : sessions) {
    out << "session\t" << Utf8(session.id) << "\t" << Utf8(session.device) << "\t"
        << kSessionStates[session.state] << "\t" << session.pid << "\t" << Utf8(session.name)
        << "\n";
  }

  // Written in full beside the old file and then moved over it, so that a reader finds the old
  // state or the new one and not half of one.
  const std::wstring fresh = path + L".new";
  {
    std::ofstream file(fresh.c_str(), std::ios::binary | std::ios::trunc);
    file << out.str();
  }
  // A reader that holds the old file open without sharing its deletion makes
  // the replacement fail for that moment: tried again rather than lost.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Up to 100 tries with 2 ms between them, so roughly 200 ms or more before it gives up and the
    // old file stays. System calls Save with its lock held, so other threads that need the lock
    // wait as long.
    if (MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) break;
    Sleep(2);
  }
}

// The successor is the first active device of the same flow in list order, other than GONE. Roles
// that name another device are left alone. With no successor the role is emptied, and an event
// still goes out, carrying the empty ID.
void World::ReplaceDefaults(std::wstring_view gone, EDataFlow flow, std::vector<Event>& events) {
  const int side = flow == eRender ? 0 : 1;
  const Device* next = nullptr;
  for (const Device& device : devices) {
    if (device.flow == flow && device.state == DEVICE_STATE_ACTIVE && device.id != gone) {
      next = &device;
      break;
    }
  }
  for (int role = 0; role < 3; ++role) {
    if (defaults_[side][role] != gone) continue;
    defaults_[side][role] = next ? next->id : std::wstring();
    events.push_back({Event::Kind::DefaultChanged,
                      defaults_[side][role],
                      flow,
                      static_cast<ERole>(role),
                      0,
                      {}});
  }
}

void World::FillDefaults(const Device& device, std::vector<Event>& events) {
  for (int role = 0; role < 3; ++role) {
    // Asks Default rather than the stored ID, so a role held by an inactive device is free to
    // take.
    if (Default(device.flow, static_cast<ERole>(role))) continue;
    SetDefault(device.flow, static_cast<ERole>(role), device.id);
    events.push_back(
        {Event::Kind::DefaultChanged, device.id, device.flow, static_cast<ERole>(role), 0, {}});
  }
}

// An empty DEVICE stands for every device. The events copy the IDs because the sessions are erased
// here, before anybody is told. The flow and role in them are fillers that TellSession doesn't
// read; the reason travels in the state field.
void World::DisconnectSessions(std::wstring_view device, AudioSessionDisconnectReason reason,
                               std::vector<Event>& events) {
  std::erase_if(sessions, [&](const Session& session) {
    if (!device.empty() && session.device != device) return false;
    events.push_back({Event::Kind::SessionDisconnected,
                      session.device,
                      eCapture,
                      eConsole,
                      static_cast<DWORD>(reason),
                      {},
                      session.id});
    return true;
  });
}

// True means that the line was a session command and has been carried out. On false Apply goes on
// to the other verbs, and a session command that was refused ends up in the log there.
bool World::ApplySession(const std::vector<std::string>& f, std::vector<Event>& events) {
  const std::string& verb = f[0];
  Session* session = f.size() >= 2 ? FindSession(Utf16(f[1])) : nullptr;
  const auto tell = [&](Event::Kind kind, DWORD state) {
    events.push_back({kind, session->device, eCapture, eConsole, state, {}, session->id});
  };
  if (verb == "session" && !session && f.size() >= 3 && Find(Utf16(f[2]))) {
    sessions.push_back({Utf16(f[1]), Utf16(f[2]), AudioSessionStateInactive,
                        f.size() >= 4 ? ProcessIdOf(f[3]) : 0,
                        f.size() >= 5 ? Utf16(f[4]) : std::wstring()});
    session = &sessions.back();
    tell(Event::Kind::SessionCreated, 0);
  } else if (verb == "session_state" && session && f.size() >= 3 && SessionStateOf(f[2]) &&
             *SessionStateOf(f[2]) != AudioSessionStateExpired) {
    // Expired can't be set by this verb; session_end is the way to it, and that also removes the
    // session.
    session->state = *SessionStateOf(f[2]);
    tell(Event::Kind::SessionState, session->state);
  } else if (verb == "session_name" && session && f.size() >= 3) {
    session->name = Utf16(f[2]);
    tell(Event::Kind::SessionRenamed, 0);
  } else if (verb == "session_end" && session) {
    // Its program let go of it: expired, and no longer listed.
    tell(Event::Kind::SessionState, AudioSessionStateExpired);
    // Erased after the event is made, as tell reads the session. The pointer's distance from
    // data() is its index.
    sessions.erase(sessions.begin() + (session - sessions.data()));
  } else {
    return false;  // not a session's, or not one that can be made: Apply says so
  }
  return true;
}

void World::Apply(std::string_view line, const GUID& outside, std::vector<Event>& events) {
  const std::vector<std::string> f = Fields(line);
  const std::string& verb = f[0];
  if (ApplySession(f, events)) return;
  Device* device = f.size() >= 2 ? Find(Utf16(f[1])) : nullptr;
  // The outside context is what Tell compares to sort told_outside from told_own. Clearing seen
  // means that whatever it holds later was put there after this change.
  const auto volumeChanged = [&] {
    events.push_back({Event::Kind::Volume, device->id, device->flow, eConsole, 0, outside});
    watched = device->id;
    seen.clear();
  };
  if (verb == "volume" && device && f.size() >= 3) {
    device->master = std::clamp(Number(f[2]), 0.0f, 1.0f);
    volumeChanged();
  } else if (verb == "mute" && device && f.size() >= 3) {
    device->muted = f[2] == "1";
    volumeChanged();
  } else if (verb == "balance" && device && f.size() >= 3) {
    device->balance = Numbers(f[2]);
    volumeChanged();
  } else if (verb == "default" && device) {
    watched = device->id;
    seen.clear();
    for (int role = 0; role < 3; ++role) {
      SetDefault(device->flow, static_cast<ERole>(role), device->id);
      events.push_back(
          {Event::Kind::DefaultChanged, device->id, device->flow, static_cast<ERole>(role), 0, {}});
    }
  } else if (verb == "add" && !device && f.size() >= 3) {
    Device added;
    added.id = Utf16(f[1]);
    added.name = added.description = Utf16(f[2]);
    if (f.size() >= 4) added.flow = FlowOf(f[3]);
    devices.push_back(added);
    events.push_back({Event::Kind::Added, added.id, added.flow, eConsole, 0, {}});
    FillDefaults(added, events);
  } else if (verb == "remove" && device) {
    // Copied first, because after the erase the pointer no longer leads to this device.
    const std::wstring id = device->id;
    const EDataFlow flow = device->flow;
    devices.erase(devices.begin() + (device - devices.data()));
    DisconnectSessions(id, DisconnectReasonDeviceRemoval, events);
    events.push_back({Event::Kind::Removed, id, flow, eConsole, 0, {}});
    ReplaceDefaults(id, flow, events);
  } else if (verb == "state" && device && f.size() >= 3 && StateOf(f[2])) {
    const DWORD state = *StateOf(f[2]);
    // Setting the same state again makes no event and leaves the generation alone.
    if (state == device->state) return;
    // Counts departures from active. From 3, active to unplugged gives 4, and unplugged to
    // disabled or back to active stays at 4, so a callback registered at 3 is not called again
    // when the device returns.
    if (device->state == DEVICE_STATE_ACTIVE) ++device->generation;
    device->state = state;
    events.push_back({Event::Kind::StateChanged, device->id, device->flow, eConsole, state, {}});
    if (state == DEVICE_STATE_ACTIVE) {
      FillDefaults(*device, events);
    } else {
      DisconnectSessions(device->id, DisconnectReasonDeviceRemoval, events);
      ReplaceDefaults(device->id, device->flow, events);
    }
  } else if (verb == "rename" && device && f.size() >= 3) {
    device->name = Utf16(f[2]);
    events.push_back({Event::Kind::Renamed, device->id, device->flow, eConsole, 0, {}});
  } else if (verb == "invalidate" && device) {
    // No event goes out: callbacks registered under the old generation simply fall silent.
    ++device->generation;
  } else if (verb == "service" && f.size() >= 2) {
    // A restarted service knows no endpoint of its earlier life; it tells nobody.
    if (f[1] == "start" && !serviceRunning) {
      for (Device& each : devices) ++each.generation;
    }
    // Its streams end with it, each told as the service goes.
    if (f[1] == "stop" && serviceRunning)
      DisconnectSessions({}, DisconnectReasonServerShutdown, events);
    serviceRunning = f[1] == "start";
  } else if (verb == "refuse" && f.size() >= 3) {
    (f[1] == "default" ? refuseDefault : refuseWrites) = f[2] == "1";
  } else {
    // Also reached by a known verb with an unknown device or too few fields: a volume command for
    // an ID not in the world is logged whole. Save writes the log to the state file, where it can
    // be read.
    log.push_back("unknown command: " + std::string(line));
  }
}

}  // namespace endpoint
