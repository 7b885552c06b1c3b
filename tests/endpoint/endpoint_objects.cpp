// The documented interfaces that the program under test calls, each answered
// from the scripted world: the device enumerator and its collections, the
// devices and their property stores, the endpoint volume, a device's audio
// sessions, and the policy configuration's SetDefaultEndpoint.
#include "tests/endpoint/endpoint_objects.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <audioclient.h>
#include <audiopolicy.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/policy_config.h"
#include "platform/win32/announcements.h"
#include "tests/endpoint/endpoint_system.h"
#include "tests/support/policy_config_stubs.h"

// The interface's id for the shared COM object base's QueryInterface.
__CRT_UUID_DECL(sorami::IPolicyConfig, 0xf8679f50, 0x850a, 0x41cf, 0x9c, 0x72, 0x43, 0x0f, 0x29,
                0x02, 0x90, 0xc8)

namespace endpoint {

namespace {

using sorami::ComObject;
using sorami::ComPtr;
using sorami::MakeComObject;

// The quietest level the scripted endpoint knows. Both dB conversions below treat it as silence,
// and GetVolumeRange reports it as the lower end, so the three must keep using the same value.
constexpr float kMinimumDb = -65.25f;
// AUDCLNT_S_NO_SINGLE_PROCESS, which mingw-w64's headers lack: a session of
// several processes, or of none.
constexpr HRESULT kNoSingleProcess = AUDCLNT_SUCCESS(0xd);
constexpr PROPERTYKEY PKEY_Device_FriendlyName = sorami::kFriendlyName;
// The device's own description ("Speakers"), beside the friendly name.
constexpr PROPERTYKEY PKEY_Device_DeviceDesc{sorami::kFriendlyName.fmtid, 2};

// The role as SetDefaultEndpoint writes it into the world's log. Whatever is neither console nor
// multimedia is logged as communications.
const char* RoleName(ERole role) {
  switch (role) {
    case eConsole:
      return "console";
    case eMultimedia:
      return "multimedia";
    default:
      return "communications";
  }
}

// Hands text out the way COM expects: in memory from CoTaskMemAlloc, which the caller frees with
// CoTaskMemFree. The extra character is the terminator, so "abc" takes four wchar_t, 8 bytes on
// Windows. When the allocation fails, *out is left null.
HRESULT CopyText(const std::wstring& text, LPWSTR* out) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
  return S_OK;
}

// Gives the caller a reference of its own to an object just made.
template <typename Interface, typename Made>
HRESULT HandOut(const ComPtr<Made>& made, Interface** out) {
  *out = static_cast<Interface*>(sorami::AddReference(made.get()).Detach());
  return S_OK;
}

// Both parts must match: the two keys this store knows share one fmtid and are told apart by their
// pid alone.
bool SameKey(const PROPERTYKEY& a, const PROPERTYKEY& b) {
  return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
}

// The store of one device's names, read when it is asked.
class PropertyStore final : public ComObject<IPropertyStore> {
 public:
  // MakeComObject builds the object without arguments, so its identity comes afterwards. Bind has
  // to run before the object is handed out, or each lookup would search for an empty id. The other
  // Bind methods in this file follow the same pattern.
  void Bind(const std::wstring& id) { id_ = id; }

  HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
    if (!key) return E_POINTER;
    // The valid indexes 0 and 1 go with the count of 2 that GetCount gives; a further key needs a
    // change in both, and in GetValue.
    if (index > 1) return E_INVALIDARG;
    *key = index == 0 ? PKEY_Device_FriendlyName : PKEY_Device_DeviceDesc;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    if (!value) return E_POINTER;
    // Done before anything can fail, so that the caller may clear the value whatever this method
    // returns.
    PropVariantInit(value);
    const bool friendly = SameKey(key, PKEY_Device_FriendlyName);
    // A key the store does not hold is a success with an empty value, not an error, which is how
    // property stores report a missing property.
    if (!friendly && !SameKey(key, PKEY_Device_DeviceDesc)) return S_OK;  // VT_EMPTY
    std::wstring text;
    // The text is copied out while the world is being read; the Device pointer is not used once
    // the lambda has returned. A device that is gone is told apart from one with an empty name by
    // the returned flag.
    const bool found = System::Get().Read<bool>([&](World& world) {
      const Device* device = world.Find(id_);
      if (device) text = friendly ? device->name : device->description;
      return device != nullptr;
    });
    if (!found) return AUDCLNT_E_DEVICE_INVALIDATED;
    value->vt = VT_LPWSTR;
    return CopyText(text, &value->pwszVal);
  }
  // The store is read-only: writing and committing are both denied.
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

 private:
  std::wstring id_;
};

// One device's endpoint volume, valid for the device's life it was activated in.
class EndpointVolume final : public ComObject<IAudioEndpointVolume> {
 public:
  // The generation pins this object to one life of the device. An endpoint bound at generation 1
  // stays invalid once the device counts 2, even though its id is found again.
  void Bind(const std::wstring& id, unsigned generation) {
    id_ = id;
    generation_ = generation;
  }

  HRESULT STDMETHODCALLTYPE
  RegisterControlChangeNotify(IAudioEndpointVolumeCallback* callback) override {
    if (!callback) return E_POINTER;
    // The empty use only runs UseIn's checks, so that a callback is registered only for an
    // endpoint that is still valid; otherwise the caller gets the reason.
    const HRESULT hr = Use([](Device&) { return S_OK; });
    if (SUCCEEDED(hr)) System::Get().AddVolumeCallback(id_, generation_, callback);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* callback) override {
    if (!callback) return E_POINTER;
    // No validity check here: a callback can be withdrawn after its device has gone or the service
    // has stopped.
    System::Get().RemoveVolumeCallback(callback);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) override {
    if (!count) return E_POINTER;
    return Use([count](Device& device) {
      *count = static_cast<UINT>(device.balance.size());
      return S_OK;
    });
  }
  // Goes through the scalar setter, so a level in dB is counted, refused and announced as a scalar
  // one is. DbToScalar clamps first: +6 dB arrives as 1.0, whereas a scalar of 2.0 given directly
  // is E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float db, LPCGUID context) override {
    return SetMasterVolumeLevelScalar(DbToScalar(db), context);
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level, LPCGUID context) override {
    if (level < 0.0f || level > 1.0f) return E_INVALIDARG;
    return Write("volume_writes", context, [level](Device& device) { device.master = level; });
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float* db) override {
    if (!db) return E_POINTER;
    // Use, not Read: asking in dB neither triggers the armed commands nor is recorded in the
    // world's seen causes. Only the scalar master level and the mute go through Read.
    return Use([db](Device& device) {
      *db = ScalarToDb(device.master);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) override {
    if (!level) return E_POINTER;
    return Read([level](Device& device) { *level = device.master; });
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT channel, float db,
                                                  LPCGUID context) override {
    return SetChannelVolumeLevelScalar(channel, DbToScalar(db), context);
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT channel, float level,
                                                        LPCGUID context) override {
    if (level < 0.0f || level > 1.0f) return E_INVALIDARG;
    // The lambda given to Write returns nothing, so an unknown channel is carried out through this
    // flag and turned into E_INVALIDARG at the end. A failure from Write itself takes precedence.
    bool known = true;
    const HRESULT hr = Write("channel_writes", context, [&](Device& device) {
      if (channel >= device.balance.size()) {
        known = false;
        return;
      }
      // The device stores a master level and a balance per channel, so one channel cannot be set
      // alone. All levels are worked out, one is replaced, the loudest becomes the master and the
      // balances are its fractions. With channels at 0.8 and 0.4, setting the first to 0.2 gives
      // 0.2 and 0.4: master 0.4, balances 0.5 and 1.0.
      std::vector<float> channels;
      for (std::size_t i = 0; i < device.balance.size(); ++i) channels.push_back(device.Channel(i));
      channels[channel] = level;
      device.master = *std::max_element(channels.begin(), channels.end());
      for (std::size_t i = 0; i < channels.size(); ++i) {
        // With every channel at zero there is no ratio to keep, and dividing would be 0/0; the
        // balance becomes even instead.
        device.balance[i] = device.master > 0.0f ? channels[i] / device.master : 1.0f;
      }
    });
    return SUCCEEDED(hr) && !known ? E_INVALIDARG : hr;
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT channel, float* db) override {
    float level = 0.0f;
    const HRESULT hr = GetChannelVolumeLevelScalar(channel, &level);
    if (SUCCEEDED(hr)) *db = ScalarToDb(level);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT channel, float* level) override {
    if (!level) return E_POINTER;
    return Use([channel, level](Device& device) {
      if (channel >= device.balance.size()) return E_INVALIDARG;
      *level = device.Channel(channel);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE SetMute(BOOL muted, LPCGUID context) override {
    bool same = false;
    const HRESULT hr = Write("mute_writes", context, [&](Device& device) {
      // Compared before the assignment, which would otherwise make it always true. BOOL may be any
      // nonzero value, so it is reduced to a bool first.
      same = device.muted == (muted != FALSE);
      device.muted = muted != FALSE;
    });
    // S_FALSE tells the caller that the mute already had this value. It is still a success code,
    // and Write has counted and announced the call all the same.
    return hr == S_OK && same ? S_FALSE : hr;
  }
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* muted) override {
    if (!muted) return E_POINTER;
    return Read([muted](Device& device) { *muted = device.muted; });
  }
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT* step, UINT* count) override {
    if (!step || !count) return E_POINTER;
    // Steps run from 0 to 100, hence the count of 101: a master of 0.5 is step 50. VolumeStepUp
    // and VolumeStepDown move by 0.01, one such step.
    return Use([step, count](Device& device) {
      *count = 101;
      *step = static_cast<UINT>(std::lround(device.master * 100.0f));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID context) override {
    // The limit keeps the master within range at the end of the scale: 0.995 goes to 1.0, not
    // 1.005.
    return Write("volume_writes", context,
                 [](Device& device) { device.master = std::min(1.0f, device.master + 0.01f); });
  }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID context) override {
    return Write("volume_writes", context,
                 [](Device& device) { device.master = std::max(0.0f, device.master - 0.01f); });
  }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) override {
    if (!mask) return E_POINTER;
    *mask = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minimum, float* maximum,
                                           float* increment) override {
    if (!minimum || !maximum || !increment) return E_POINTER;
    return Use([=](Device&) {
      *minimum = kMinimumDb;
      *maximum = 0.0f;
      *increment = 0.03125f;
      return S_OK;
    });
  }

 private:
  static float DbToScalar(float db) {
    // An amplitude ratio: -20 dB gives 0.1 and 0 dB gives 1.0. At the minimum or below it the
    // answer is exactly 0, which the power alone would never reach.
    return db <= kMinimumDb ? 0.0f : std::clamp(std::pow(10.0f, db / 20.0f), 0.0f, 1.0f);
  }
  static float ScalarToDb(float level) {
    // The inverse of DbToScalar: 0.5 gives about -6.02 dB. Zero is caught first because its
    // logarithm is minus infinity, and very small levels are held at the minimum.
    return level <= 0.0f ? kMinimumDb : std::max(kMinimumDb, 20.0f * std::log10(level));
  }

  // Runs USE on the device while this endpoint is valid; else why it is not.
  template <typename Use>
  HRESULT UseIn(World& world, Use&& use) {
    // The order decides the error: with the service stopped the caller hears that, whatever the
    // state of the device. After it, a missing, replaced or inactive device all answer as
    // invalidated.
    if (!world.serviceRunning) return AUDCLNT_E_SERVICE_NOT_RUNNING;
    Device* device = world.Find(id_);
    if (!device || device->generation != generation_ || device->state != DEVICE_STATE_ACTIVE) {
      return AUDCLNT_E_DEVICE_INVALIDATED;
    }
    return use(*device);
  }
  template <typename UseDevice>
  HRESULT Use(UseDevice&& use) {
    return System::Get().Read<HRESULT>([&](World& world) { return UseIn(world, use); });
  }
  // A read of the volume or the mute: the first after an outside change
  // records what the program's thread was dispatching.
  template <typename ReadDevice>
  HRESULT Read(ReadDevice&& read) {
    // Read runs inside Change rather than System's Read because it may alter the world and raise
    // events: it applies armed commands and records causes.
    const UINT dispatching = System::Get().Dispatching();
    HRESULT hr = E_FAIL;
    System::Get().Change([&](World& world, std::vector<Event>& events) {
      // The start's moment: what the test armed happens now, told at once.
      if (world.listingListener && !world.armed.empty()) {
        // Waits until one enumerator has both listed the devices and registered a listener. The
        // commands run before the device is looked up, so this same read already meets their
        // outcome, and the list is then cleared so that they happen once.
        for (const std::string& command : world.armed)
          world.Apply(command, kOutsideContext, events);
        world.armed.clear();
      }
      hr = UseIn(world, [&](Device& device) {
        read(device);
        // SetDefaultEndpoint names the watched device and empties the seen list, so what gathers
        // here are the causes of reads since that switch.
        if (world.watched == device.id) {
          const std::string cause = dispatching == WM_TIMER ? "poll"
                                    : dispatching == sorami::win32::kMixerChangedMessage
                                        ? "announcement"
                                        : "other";
          // Each cause is kept once, in order of first appearance. The commas put around both
          // sides make the search match whole entries: with "poll" seen, another "poll" finds
          // ",poll," and is dropped, while "announcement" makes it "poll,announcement".
          if (("," + world.seen + ",").find("," + cause + ",") == std::string::npos) {
            world.seen += (world.seen.empty() ? "" : ",") + cause;
          }
        }
        return S_OK;
      });
    });
    return hr;
  }
  // A write: counted, refused when the test says so, and told to every
  // callback of the endpoint with the writer's context, as the system does.
  template <typename WriteDevice>
  HRESULT Write(const char* count, LPCGUID context, WriteDevice&& write) {
    HRESULT hr = E_FAIL;
    System::Get().Change([&](World& world, std::vector<Event>& events) {
      hr = UseIn(world, [&](Device& device) {
        // Tested before the write and the counters, so a refused write changes nothing, is not
        // counted and raises no event.
        if (world.refuseWrites) return E_ACCESSDENIED;
        write(device);
        ++world.counts[count];
        // A null context and GUID_NULL both mean that the writer did not identify itself. Such a
        // write is announced with an all-zero context and left out of own_context_writes.
        const bool own = context && !IsEqualGUID(*context, GUID_NULL);
        if (own) ++world.counts["own_context_writes"];
        events.push_back(
            {Event::Kind::Volume, device.id, device.flow, eConsole, 0, own ? *context : GUID{}});
        return S_OK;
      });
    });
    return hr;
  }

  std::wstring id_;
  unsigned generation_ = 0;
};

// One session's control; the session is looked up at each call, and one that
// ended answers as expired.
class SessionControl final : public ComObject<IAudioSessionControl2> {
 public:
  void Bind(const std::wstring& id) { id_ = id; }

  // IAudioSessionControl too, which the enumerator hands out.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // A COM object must answer for the interface its pointer was handed out as. A null out falls
    // through to the base class along with every other id.
    if (out && IsEqualIID(iid, __uuidof(IAudioSessionControl))) {
      *out = static_cast<IAudioSessionControl*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }

  HRESULT STDMETHODCALLTYPE GetState(AudioSessionState* state) override {
    if (!state) return E_POINTER;
    *state = Read<AudioSessionState>(AudioSessionStateExpired,
                                     [](const Session& session) { return session.state; });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayName(LPWSTR* name) override {
    if (!name) return E_POINTER;
    // A session that has ended gives an empty name and success, not an error; GetState is where
    // the caller learns that it expired.
    return CopyText(Read<std::wstring>({}, [](const Session& session) { return session.name; }),
                    name);
  }
  HRESULT STDMETHODCALLTYPE GetProcessId(DWORD* pid) override {
    if (!pid) return E_POINTER;
    *pid = Read<DWORD>(0, [](const Session& session) { return session.pid; });
    // A pid of 0 stands for no single process, and also results when the session is gone. The code
    // returned is a success code, so a caller that tests only SUCCEEDED goes on with pid 0.
    return *pid ? S_OK : kNoSingleProcess;
  }
  HRESULT STDMETHODCALLTYPE RegisterAudioSessionNotification(IAudioSessionEvents* events) override {
    if (!events) return E_POINTER;
    System::Get().AddSessionEvents(id_, events);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterAudioSessionNotification(IAudioSessionEvents* events) override {
    if (!events) return E_POINTER;
    // Unlike the volume callbacks, removing a registration that is not found is reported, as
    // E_INVALIDARG.
    return System::Get().RemoveSessionEvents(id_, events) ? S_OK : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE IsSystemSoundsSession() override { return S_FALSE; }

  HRESULT STDMETHODCALLTYPE SetDisplayName(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIconPath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIconPath(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGroupingParam(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetGroupingParam(LPCGUID, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSessionIdentifier(LPWSTR* id) override {
    // The scripted session has a single id, which serves as both its session identifier and its
    // instance identifier.
    return id ? CopyText(id_, id) : E_POINTER;
  }
  HRESULT STDMETHODCALLTYPE GetSessionInstanceIdentifier(LPWSTR* id) override {
    return id ? CopyText(id_, id) : E_POINTER;
  }
  HRESULT STDMETHODCALLTYPE SetDuckingPreference(BOOL) override { return E_NOTIMPL; }

 private:
  // Looks the session up afresh and applies FIELD to it, or returns GONE if it no longer exists.
  // Results come back by value, so no reference to a Session outlives the read.
  template <typename Result, typename Field>
  Result Read(Result gone, Field&& field) {
    return System::Get().Read<Result>([&](World& world) {
      const Session* session = world.FindSession(id_);
      return session ? field(*session) : gone;
    });
  }

  std::wstring id_;
};

// A snapshot of the ids taken by GetSessionEnumerator: later sessions do not appear in it, and one
// that has ended since still yields a control, which then answers as expired.
class SessionList final : public ComObject<IAudioSessionEnumerator> {
 public:
  std::vector<std::wstring> ids;

  HRESULT STDMETHODCALLTYPE GetCount(int* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<int>(ids.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSession(int index, IAudioSessionControl** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The index is signed, so negative values are refused before the cast, which would turn them
    // into huge ones.
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return E_INVALIDARG;
    return NewSessionControl(ids[static_cast<std::size_t>(index)], out);
  }
};

// A device's session manager, valid for the device's life it was activated in.
class SessionManager final : public ComObject<IAudioSessionManager2> {
 public:
  // Counted while they live, so the test sees how many the program holds.
  SessionManager() { Count(+1); }
  ~SessionManager() override { Count(-1); }
  void Bind(const std::wstring& id, unsigned generation) {
    id_ = id;
    generation_ = generation;
  }

  HRESULT STDMETHODCALLTYPE GetSessionEnumerator(IAudioSessionEnumerator** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<SessionList> list = MakeComObject<SessionList>();
    // Collects the ids in the same read that checks the manager's validity. On failure the list is
    // not handed out and goes with its ComPtr.
    const HRESULT hr = Valid([&](World& world) {
      for (const Session& session : world.sessions) {
        if (session.device == id_) list->ids.push_back(session.id);
      }
    });
    return FAILED(hr) ? hr : HandOut<IAudioSessionEnumerator>(list, out);
  }
  HRESULT STDMETHODCALLTYPE
  RegisterSessionNotification(IAudioSessionNotification* client) override {
    if (!client) return E_POINTER;
    const HRESULT hr = Valid([](World&) {});
    if (SUCCEEDED(hr)) System::Get().AddSessionClient(id_, generation_, client);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterSessionNotification(IAudioSessionNotification* client) override {
    if (!client) return E_POINTER;
    return System::Get().RemoveSessionClient(client) ? S_OK : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetAudioSessionControl(LPCGUID, DWORD,
                                                   IAudioSessionControl**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSimpleAudioVolume(LPCGUID, DWORD, ISimpleAudioVolume**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RegisterDuckNotification(LPCWSTR,
                                                     IAudioVolumeDuckNotification*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterDuckNotification(IAudioVolumeDuckNotification*) override {
    return E_NOTIMPL;
  }

 private:
  // Adds to a count of live managers, +1 from the constructor and -1 from the destructor, unlike
  // "activations", which only grows here.
  static void Count(long by) {
    System::Get().Change(
        [by](World& world, std::vector<Event>&) { world.counts["session_managers"] += by; });
  }
  // Runs USE while the device's life this manager belongs to goes on.
  template <typename Use>
  HRESULT Valid(Use&& use) {
    return System::Get().Read<HRESULT>([&](World& world) {
      if (!world.serviceRunning) return AUDCLNT_E_SERVICE_NOT_RUNNING;
      const Device* device = world.Find(id_);
      // The same test as EndpointVolume::UseIn, so a volume and a session manager activated
      // together become invalid together.
      if (!device || device->generation != generation_ || device->state != DEVICE_STATE_ACTIVE) {
        return AUDCLNT_E_DEVICE_INVALIDATED;
      }
      use(world);
      return S_OK;
    });
  }

  std::wstring id_;
  unsigned generation_ = 0;
};

// Holds only an id and looks the device up at each call, so it can outlive the device: GetState
// then answers DEVICE_STATE_NOTPRESENT, while Activate and GetDataFlow fail.
class MmDevice final : public ComObject<IMMDevice, IMMEndpoint> {
 public:
  void Bind(const std::wstring& id) { id_ = id; }

  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const bool sessions = IsEqualIID(iid, __uuidof(IAudioSessionManager2));
    if (!sessions && !IsEqualIID(iid, __uuidof(IAudioEndpointVolume))) return E_NOINTERFACE;
    // Has System watch the calling thread, as NewEnumerator also does, ahead of the volume reads
    // that ask what is being dispatched.
    System::Get().WatchThisThread();
    unsigned generation = 0;
    const HRESULT hr = System::Get().Read<HRESULT>([&](World& world) {
      if (!world.serviceRunning) return AUDCLNT_E_SERVICE_NOT_RUNNING;
      const Device* device = world.Find(id_);
      if (!device || device->state != DEVICE_STATE_ACTIVE) return AUDCLNT_E_DEVICE_INVALIDATED;
      // Taken in the same read that found the device active, so the new object is bound to exactly
      // the life that was checked.
      generation = device->generation;
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (sessions) {
      ComPtr<SessionManager> manager = MakeComObject<SessionManager>();
      manager->Bind(id_, generation);
      return HandOut<IAudioSessionManager2>(manager,
                                            reinterpret_cast<IAudioSessionManager2**>(out));
    }
    // Counts endpoint volumes only; the session branch has already returned, and its managers are
    // counted by their lifetime.
    System::Get().Change([](World& world, std::vector<Event>&) { ++world.counts["activations"]; });
    ComPtr<EndpointVolume> volume = MakeComObject<EndpointVolume>();
    volume->Bind(id_, generation);
    return HandOut<IAudioEndpointVolume>(volume, reinterpret_cast<IAudioEndpointVolume**>(out));
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override {
    if (!out) return E_POINTER;
    ComPtr<PropertyStore> store = MakeComObject<PropertyStore>();
    store->Bind(id_);
    return HandOut<IPropertyStore>(store, out);
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
    if (!id) return E_POINTER;
    return CopyText(id_, id);
  }
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    if (!state) return E_POINTER;
    return System::Get().Read<HRESULT>([&](World& world) {
      const Device* device = world.Find(id_);
      *state = device ? device->state : DEVICE_STATE_NOTPRESENT;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetDataFlow(EDataFlow* flow) override {
    if (!flow) return E_POINTER;
    return System::Get().Read<HRESULT>([&](World& world) {
      const Device* device = world.Find(id_);
      if (!device) return E_NOTFOUND;
      *flow = device->flow;
      return S_OK;
    });
  }

 private:
  std::wstring id_;
};

// Does not check that the id exists. GetDefaultAudioEndpoint and GetDevice look it up first, and a
// collection may hand out a device that has vanished since it was listed.
HRESULT NewDevice(const std::wstring& id, IMMDevice** out) {
  ComPtr<MmDevice> device = MakeComObject<MmDevice>();
  device->Bind(id);
  return HandOut<IMMDevice>(device, out);
}

class Collection final : public ComObject<IMMDeviceCollection> {
 public:
  std::vector<std::wstring> ids;

  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<UINT>(ids.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index >= ids.size()) return E_INVALIDARG;
    return NewDevice(ids[index], out);
  }
};

// Besides answering lookups, it tracks whether this one enumerator has both listed the devices and
// registered a listener, in either order. Then listingListener is set, which lets
// EndpointVolume::Read run the armed commands. Two enumerators doing one half each do not set it.
class Enumerator final : public ComObject<IMMDeviceEnumerator> {
 public:
  // Counted while they live, so the test sees how many the program holds.
  Enumerator() {
    System::Get().Change([](World& world, std::vector<Event>&) { ++world.counts["enumerators"]; });
  }
  ~Enumerator() override {
    System::Get().Change([](World& world, std::vector<Event>&) { --world.counts["enumerators"]; });
  }

  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD mask,
                                               IMMDeviceCollection** out) override {
    if (!out) return E_POINTER;
    ComPtr<Collection> collection = MakeComObject<Collection>();
    listed_ = true;
    System::Get().Read<int>([&](World& world) {
      world.listingListener = world.listingListener || listening_;
      for (const Device& device : world.devices) {
        // The mask is a set of state bits: asking for active (1) and unplugged (8) passes 9, and a
        // disabled device (2) is left out because 2 & 9 is 0.
        if ((flow == eAll || device.flow == flow) && (device.state & mask)) {
          collection->ids.push_back(device.id);
        }
      }
      return 0;
    });
    return HandOut<IMMDeviceCollection>(collection, out);
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                    IMMDevice** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the id leaves the read, and the device object is made afterwards. It stays empty when
    // the flow and role have no default, which becomes E_NOTFOUND.
    std::wstring id;
    System::Get().Read<int>([&](World& world) {
      if (const Device* device = world.Default(flow, role)) id = device->id;
      return 0;
    });
    return id.empty() ? E_NOTFOUND : NewDevice(id, out);
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** out) override {
    if (!id || !out) return E_POINTER;
    *out = nullptr;
    const bool known =
        System::Get().Read<bool>([&](World& world) { return world.Find(id) != nullptr; });
    return known ? NewDevice(id, out) : E_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE
  RegisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    if (!client) return E_POINTER;
    listening_ = true;
    System::Get().Change([this](World& world, std::vector<Event>&) {
      ++world.counts["listeners"];
      // The counterpart of the line in EnumAudioEndpoints: whichever of the two calls comes second
      // sets the flag. Once set, nothing here clears it.
      world.listingListener = world.listingListener || listed_;
    });
    System::Get().AddClient(client);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    if (!client) return E_POINTER;
    System::Get().Change([](World& world, std::vector<Event>&) { --world.counts["listeners"]; });
    System::Get().RemoveClient(client);
    return S_OK;
  }

 private:
  bool listed_ = false;
  bool listening_ = false;
};

// Only SetDefaultEndpoint answers; the rest are not what the program calls.
class PolicyConfig final
    : public sorami::testing::PolicyConfigStubs<ComObject<sorami::IPolicyConfig>> {
 public:
  HRESULT STDMETHODCALLTYPE SetDefaultEndpoint(PCWSTR id, ERole role) override {
    if (!id) return E_POINTER;
    HRESULT hr = S_OK;
    System::Get().Change([&](World& world, std::vector<Event>& events) {
      const Device* device = world.Find(id);
      const std::string entry = "set_default\t" + Utf8(id) + "\t" + RoleName(role);
      // A refused switch is logged too, with "refused" as a further tab-separated field, but
      // leaves the defaults, the watched device and the events alone. A refusal ordered by the
      // test takes precedence over an unknown or inactive device in the error returned.
      if (world.refuseDefault || !device || device->state != DEVICE_STATE_ACTIVE) {
        world.log.push_back(entry + "\trefused");
        hr = world.refuseDefault ? E_ACCESSDENIED : E_NOTFOUND;
        return;
      }
      world.log.push_back(entry);
      // Changes one role only; a caller that wants all three must call once for each, and each
      // call logs its own entry and raises its own event.
      world.SetDefault(device->flow, role, device->id);
      world.watched = device->id;
      // Starts the record afresh, so that causes noted before this switch are not taken for
      // reactions to it.
      world.seen.clear();
      events.push_back({Event::Kind::DefaultChanged, device->id, device->flow, role, 0, {}});
    });
    return hr;
  }
  HRESULT STDMETHODCALLTYPE SetEndpointVisibility(PCWSTR, INT) override { return E_NOTIMPL; }
};

}  // namespace

HRESULT NewEnumerator(REFIID iid, void** out) {
  System::Get().WatchThisThread();
  // QueryInterface takes the caller's reference before the temporary ComPtr lets go of its own.
  // For an interface it does not support, the object is destroyed here and the enumerator count
  // falls back.
  return MakeComObject<Enumerator>()->QueryInterface(iid, out);
}

HRESULT NewPolicyConfig(REFIID iid, void** out) {
  return MakeComObject<PolicyConfig>()->QueryInterface(iid, out);
}

// Needs no living session: the control stores the id alone, and one that is not found answers as
// expired.
HRESULT NewSessionControl(const std::wstring& id, IAudioSessionControl** out) {
  ComPtr<SessionControl> control = MakeComObject<SessionControl>();
  control->Bind(id);
  return HandOut<IAudioSessionControl>(control, out);
}

}  // namespace endpoint
