// The Core Audio driver against a device enumerator, devices and endpoints of
// the test's own: endpoints that go away, come back and change, and
// notifications that arrive from other threads, as the system's do.
// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <endpointvolume.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "mixer/driver_choice.h"
#include "mixer/master_mixer.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/winmm_driver.h"
#include "platform/win32/announcements.h"
#include "tests/mixer/heap_counter.h"
#include "tests/mixer/win32_test_window.h"
#include "tests/support/core_fakes.h"
#include "tests/support/whole_widget.h"

// COM interfaces have no virtual destructor; these objects live on the test's stack.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace sorami {
namespace {

using win32_test::MessageWindow;
using win32_test::OnAnotherThread;

constexpr std::int32_t kStep = 65535 / 20;

float ScalarOfLevel(int level) {
  return static_cast<float>(level * kStep) / 65535.0f;
}

// Reference counts are kept so a test can see that everything was given back.
class Counted {
 public:
  ULONG Add() { return ++references_; }
  ULONG Drop() { return --references_; }
  ULONG references() const { return references_; }

 private:
  std::atomic<ULONG> references_{1};
};

class FakeEndpoint final : public IAudioEndpointVolume {
 public:
  explicit FakeEndpoint(int level) : scalar(ScalarOfLevel(level)) {}

  ULONG STDMETHODCALLTYPE AddRef() override { return count.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return count.Drop(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback* c) override {
    callback = c;
    c->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* c) override {
    if (c != callback) return E_INVALIDARG;
    callback->Release();
    callback = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(FLOAT* level) override {
    if (FAILED(failure)) return failure;
    *level = scalar;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(FLOAT level, LPCGUID context) override {
    if (FAILED(failure)) return failure;
    if (FAILED(writeFailure)) return writeFailure;
    scalar = level;
    ++volumeWrites;
    Notify(context);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* muted) override {
    if (FAILED(failure)) return failure;
    *muted = mute;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMute(WINBOOL muted, LPCGUID context) override {
    if (FAILED(failure)) return failure;
    if (FAILED(writeFailure)) return writeFailure;
    mute = muted;
    Notify(context);
    return S_OK;
  }

  // What the system does after any change: tell the registered callback.
  void Notify(LPCGUID context) {
    if (!callback) return;
    AUDIO_VOLUME_NOTIFICATION_DATA data{};
    data.guidEventContext = context ? *context : GUID_NULL;
    data.bMuted = mute;
    data.fMasterVolume = scalar;
    data.nChannels = 1;
    data.afChannelVolumes[0] = scalar;
    callback->OnNotify(&data);
  }

  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(FLOAT, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, FLOAT, LPCGUID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, FLOAT, LPCGUID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(FLOAT*, FLOAT*, FLOAT*) override { return E_NOTIMPL; }

  Counted count;
  float scalar;
  WINBOOL mute = FALSE;
  HRESULT failure = S_OK;       // every call answers this while it is a failure
  HRESULT writeFailure = S_OK;  // the writes answer this: an endpoint that will not be set
  int volumeWrites = 0;
  IAudioEndpointVolumeCallback* callback = nullptr;
};

// A device's properties: its friendly name, if it has one.
class FakePropertyStore final : public IPropertyStore {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return count.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return count.Drop(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    PropVariantInit(value);
    // PKEY_Device_FriendlyName
    const GUID friendly{
        0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}};
    if (!IsEqualGUID(key.fmtid, friendly) || key.pid != 14) return S_OK;  // VT_EMPTY
    const std::size_t bytes = (name.size() + 1) * sizeof(wchar_t);
    value->pwszVal = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    std::memcpy(value->pwszVal, name.c_str(), bytes);
    value->vt = VT_LPWSTR;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }

  Counted count;
  std::wstring name;
};

class FakeDevice final : public IMMDevice {
 public:
  explicit FakeDevice(int level) : endpoint(level) {}

  ULONG STDMETHODCALLTYPE AddRef() override { return count.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return count.Drop(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, __uuidof(IAudioEndpointVolume))) return E_NOINTERFACE;
    if (FAILED(activation)) return activation;
    ++activations;
    endpoint.AddRef();
    *out = static_cast<IAudioEndpointVolume*>(&endpoint);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override {
    *out = nullptr;
    if (properties.name.empty()) return E_NOTIMPL;
    properties.AddRef();
    *out = &properties;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    *state = DEVICE_STATE_ACTIVE;
    return S_OK;
  }

  Counted count;
  FakeEndpoint endpoint;
  FakePropertyStore properties;  // no store while it has no name
  HRESULT activation = S_OK;
  int activations = 0;
};

class FakeEnumerator final : public IMMDeviceEnumerator {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return count.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return count.Drop(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                    IMMDevice** out) override {
    ++defaultLookups;
    *out = nullptr;
    if (flow != eRender || role != eConsole) return E_INVALIDARG;
    if (FAILED(failure)) return failure;
    FakeDevice* device = defaultDevice;
    if (!device) return E_NOTFOUND;
    device->AddRef();
    *out = device;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  RegisterEndpointNotificationCallback(IMMNotificationClient* c) override {
    if (refusesClients) return E_NOTIMPL;
    client = c;
    c->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterEndpointNotificationCallback(IMMNotificationClient* c) override {
    if (c != client) return E_INVALIDARG;
    client->Release();
    client = nullptr;
    return S_OK;
  }

  // A new default device (or none), told as the system tells it: from its own thread.
  void MakeDefault(FakeDevice* device) {
    defaultDevice = device;
    OnAnotherThread([this] {
      if (client) client->OnDefaultDeviceChanged(eRender, eConsole, L"{new default}");
    });
  }

  // A device's property changed, told from the system's thread.
  void PropertyChanged(const PROPERTYKEY& key) {
    OnAnotherThread([this, key] {
      if (client) client->OnPropertyValueChanged(L"{speakers}", key);
    });
  }

  Counted count;
  std::atomic<FakeDevice*> defaultDevice = nullptr;
  HRESULT failure = S_OK;
  bool refusesClients = false;
  int defaultLookups = 0;
  IMMNotificationClient* client = nullptr;
};

// Public: the loss cases below reach into it.
class CoreAudioFaultTest : public ::testing::Test {
 public:
  std::unique_ptr<CoreAudioMixerDriver> MakeDriver() {
    return std::make_unique<CoreAudioMixerDriver>([this](IMMDeviceEnumerator** out) {
      enumerator.AddRef();
      *out = &enumerator;
      return S_OK;
    });
  }
  void Open() {
    auto owned = MakeDriver();
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    ASSERT_TRUE(mixer->Open());
    driver->AnnounceTo(window.announcements());
  }
  // One poll's worth of lookups and reads, as the widget makes them.
  bool Poll(std::int32_t& volume) {
    if (!mixer->FindVolume()) return false;
    const std::optional<std::int32_t> read = mixer->ReadVolume();
    if (!read) return false;
    volume = *read;
    return mixer->FindMute() && mixer->ReadMute();
  }
  std::int32_t PolledVolume() {
    std::int32_t volume = -1;
    EXPECT_TRUE(Poll(volume));
    return volume;
  }

  FakeEnumerator enumerator;
  FakeDevice speakers{7};
  FakeDevice headphones{12};
  MessageWindow window;
  CoreAudioMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;

  void SetUp() override { enumerator.defaultDevice = &speakers; }
};

TEST_F(CoreAudioFaultTest, TheEndpointIsResolvedOnceAndKeptAcrossPolls) {
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  const std::size_t before = testing::HeapAllocations();
  for (int poll = 0; poll < 10; ++poll) EXPECT_EQ(PolledVolume(), 7 * kStep);
  EXPECT_EQ(testing::HeapAllocations(), before) << "an idle poll allocates nothing";
  EXPECT_EQ(enumerator.defaultLookups, 1);
  EXPECT_EQ(speakers.activations, 1);
  // Each lookup still finds its control.
  EXPECT_EQ(mixer->FindVolume(), (VolumeRange{0, 65535}));
  EXPECT_TRUE(mixer->FindMute());
}

TEST_F(CoreAudioFaultTest, TheOutputIsNamedByTheDefaultEndpointsFriendlyName) {
  speakers.properties.name = L"スピーカー (High Definition Audio)";
  Open();
  EXPECT_EQ(mixer->OutputName(), "") << "nothing resolved yet";
  PolledVolume();
  EXPECT_EQ(mixer->OutputName(), "スピーカー (High Definition Audio)");
  headphones.properties.name = L"ヘッドホン \"🎧\"";
  enumerator.MakeDefault(&headphones);
  EXPECT_EQ(PolledVolume(), 12 * kStep);
  EXPECT_EQ(mixer->OutputName(), "ヘッドホン \"🎧\"");
  headphones.properties.name.clear();  // a device without its properties
  enumerator.MakeDefault(&speakers);
  PolledVolume();
  enumerator.MakeDefault(&headphones);
  PolledVolume();
  EXPECT_EQ(mixer->OutputName(), "");
  EXPECT_EQ(speakers.properties.count.references(), 1u) << "every store given back";
}

// The name is read when the endpoint is resolved and again after the system
// says it changed; the endpoint itself is kept.
TEST_F(CoreAudioFaultTest, ARenamedOutputIsNamedAnewAtTheLookupAfterTheAnnouncement) {
  speakers.properties.name = L"Speakers";
  Open();
  PolledVolume();
  EXPECT_EQ(mixer->OutputName(), "Speakers");
  speakers.properties.name = L"Lautsprecher (links)";
  enumerator.PropertyChanged({kFriendlyName.fmtid, 2});  // another property: no news
  EXPECT_EQ(window.TakeAnnouncements(), 0);
  enumerator.PropertyChanged(kFriendlyName);
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  PolledVolume();
  EXPECT_EQ(mixer->OutputName(), "Lautsprecher (links)");
  EXPECT_EQ(enumerator.defaultLookups, 1) << "the endpoint is kept";
  EXPECT_EQ(speakers.properties.count.references(), 1u);
}

// Between the open and the window's handle (the start), a change can be told
// to nobody: it is posted as soon as there is a window.
TEST_F(CoreAudioFaultTest, AChangeBeforeTheWindowIsKnownIsAnnouncedWhenItIs) {
  auto owned = MakeDriver();
  driver = owned.get();
  mixer = std::make_unique<MasterMixer>(std::move(owned));
  ASSERT_TRUE(mixer->Open());
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  enumerator.MakeDefault(&headphones);
  EXPECT_EQ(window.TakeAnnouncements(), 0);
  driver->AnnounceTo(window.announcements());
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  EXPECT_EQ(PolledVolume(), 12 * kStep);
  driver->AnnounceTo(window.announcements());
  EXPECT_EQ(window.TakeAnnouncements(), 0) << "told once";
}

struct LossCase {
  const char* name;
  std::function<void(CoreAudioFaultTest&)> lose;
  std::function<void(CoreAudioFaultTest&)> restore;
};

class EndpointLossTest : public CoreAudioFaultTest,
                         public ::testing::WithParamInterface<LossCase> {};

TEST_P(EndpointLossTest, IsLostUntilAnEndpointReturnsThenShowsIt) {
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  GetParam().lose(*this);
  std::int32_t volume = -1;
  // The poll that meets the loss may still find the old endpoint; the one after cannot.
  Poll(volume);
  const int lookupsBefore = enumerator.defaultLookups;
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_FALSE(mixer->FindVolume());
    EXPECT_TRUE(driver->DeviceLost());
  }
  EXPECT_EQ(enumerator.defaultLookups, lookupsBefore + 3) << "every tick looks again";

  GetParam().restore(*this);
  EXPECT_EQ(PolledVolume(), 12 * kStep);
  EXPECT_FALSE(driver->DeviceLost());
}

INSTANTIATE_TEST_SUITE_P(
    Losses, EndpointLossTest,
    ::testing::Values(LossCase{"NoDefaultEndpoint",
                               [](auto& f) { f.enumerator.MakeDefault(nullptr); },
                               [](auto& f) { f.enumerator.MakeDefault(&f.headphones); }},
                      // Unplugged without a word from the enumerator: the endpoint's calls say if.
                      LossCase{"EndpointInvalidated",
                               [](auto& f) {
                                 f.speakers.endpoint.failure = AUDCLNT_E_DEVICE_INVALIDATED;
                                 f.speakers.activation = AUDCLNT_E_DEVICE_INVALIDATED;
                               },
                               [](auto& f) { f.enumerator.defaultDevice = &f.headphones; }},
                      LossCase{"AudioServiceStopped",
                               [](auto& f) {
                                 f.speakers.endpoint.failure = AUDCLNT_E_SERVICE_NOT_RUNNING;
                                 f.enumerator.failure = AUDCLNT_E_SERVICE_NOT_RUNNING;
                               },
                               [](auto& f) {
                                 f.enumerator.failure = S_OK;
                                 f.enumerator.MakeDefault(&f.headphones);
                               }}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Before any endpoint has answered, only "no endpoint now" is a loss: the
// start keeps its fatal message for a real fault.
TEST_F(CoreAudioFaultTest, AtTheStartAnyOtherFailureIsNoLoss) {
  enumerator.failure = E_OUTOFMEMORY;
  Open();
  EXPECT_FALSE(mixer->FindVolume());
  EXPECT_FALSE(driver->DeviceLost()) << "the start's fatal message stays for a real fault";
}

// The failures a restarting audio service or driver can answer with, beside
// the three the documentation lists.
const HRESULT kPassingFailures[] = {E_OUTOFMEMORY,
                                    E_FAIL,
                                    RPC_E_DISCONNECTED,
                                    HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE),
                                    HRESULT_FROM_WIN32(RPC_S_CALL_FAILED),
                                    E_NOTFOUND,
                                    AUDCLNT_E_DEVICE_INVALIDATED,
                                    AUDCLNT_E_SERVICE_NOT_RUNNING};

struct FailurePlace {
  const char* name;
  std::function<void(CoreAudioFaultTest&, HRESULT)> fail;
};

const FailurePlace kFailurePlaces[] = {
    // The endpoint's own calls fail, then resolving a new one fails too.
    {"endpoint calls",
     [](CoreAudioFaultTest& f, HRESULT hr) {
       f.speakers.endpoint.failure = hr;
       f.speakers.activation = hr;
     }},
    // A new default device is announced, and looking it up fails.
    {"default device lookup",
     [](CoreAudioFaultTest& f, HRESULT hr) {
       f.enumerator.failure = hr;
       f.enumerator.MakeDefault(&f.headphones);
     }},
    {"activation",
     [](CoreAudioFaultTest& f, HRESULT hr) {
       f.headphones.activation = hr;
       f.enumerator.MakeDefault(&f.headphones);
     }},
};

// While running, every failure of a lookup or a read is a loss that the
// widget waits out: no fatal message, the display kept, and the endpoint
// shown again once it answers.
TEST_F(CoreAudioFaultTest, WhileRunningEveryFailureIsALossThatIsWaitedFor) {
  for (const FailurePlace& place : kFailurePlaces) {
    for (const HRESULT hr : kPassingFailures) {
      SCOPED_TRACE(::testing::Message()
                   << place.name << " 0x" << std::hex << static_cast<unsigned long>(hr));
      enumerator.failure = S_OK;
      enumerator.defaultDevice = &speakers;
      for (FakeDevice* device : {&speakers, &headphones}) {
        device->endpoint.failure = S_OK;
        device->activation = S_OK;
      }
      speakers.endpoint.scalar = ScalarOfLevel(7);

      auto owned = MakeDriver();
      driver = owned.get();
      MasterMixer master(std::move(owned));
      ::sorami::testing::WholeWidget whole;
      ASSERT_TRUE(whole.Start(master));
      WidgetApp& app = *whole.app;
      ASSERT_TRUE(app.display().glyphVisible[7]);

      place.fail(*this, hr);
      for (int tick = 0; tick < 3; ++tick) app.PollTick();
      app.MixerAnnounced();
      EXPECT_TRUE(driver->DeviceLost());
      EXPECT_TRUE(whole.fatal.messages.empty());
      EXPECT_TRUE(app.display().glyphVisible[7]) << "the widget keeps what it shows";

      // The service is back: whichever endpoint is the default shows.
      enumerator.failure = S_OK;
      speakers.endpoint.failure = S_OK;
      speakers.activation = S_OK;
      headphones.activation = S_OK;
      enumerator.MakeDefault(&headphones);
      app.PollTick();
      EXPECT_FALSE(driver->DeviceLost());
      EXPECT_TRUE(whole.fatal.messages.empty());
      EXPECT_TRUE(app.display().glyphVisible[12]);
      window.TakeAnnouncements();
    }
  }
}

// The choice at the start: Core Audio wherever it exists, even while it has
// no endpoint yet; winmm only without the endpoint API or where the endpoint
// refuses to be set.
TEST_F(CoreAudioFaultTest, CoreAudioIsChosenWhereverItExists) {
  struct Case {
    const char* name;
    std::function<void(CoreAudioFaultTest&)> arrange;
    bool coreAudio;
  };
  const Case cases[] = {
      {"working endpoint", [](auto&) {}, true},
      {"no default endpoint yet", [](auto& f) { f.enumerator.defaultDevice = nullptr; }, true},
      {"audio service not running",
       [](auto& f) { f.enumerator.failure = AUDCLNT_E_SERVICE_NOT_RUNNING; }, true},
      {"endpoint invalidated at activation",
       [](auto& f) { f.speakers.activation = AUDCLNT_E_DEVICE_INVALIDATED; }, true},
      {"read fails once it answered", [](auto& f) { f.speakers.endpoint.failure = E_FAIL; }, true},
      {"endpoint refuses writes", [](auto& f) { f.speakers.endpoint.writeFailure = E_NOTIMPL; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enumerator.failure = S_OK;
    enumerator.defaultDevice = &speakers;
    speakers.activation = S_OK;
    speakers.endpoint.failure = speakers.endpoint.writeFailure = S_OK;
    c.arrange(*this);
    // Winmm is always made, so Core Audio serves unless it was passed over.
    const DriverChoice chosen = ChooseMixerDriver(
        {[this] { return MakeDriver(); }, [] { return std::make_unique<WinmmMixerDriver>(); }});
    ASSERT_TRUE(chosen.driver);
    EXPECT_EQ(chosen.passedOver.empty(), c.coreAudio);
  }

  // Finding out changes nothing that is heard: a level off the widget's own
  // steps is written back as the very value it was, once.
  speakers.endpoint.failure = speakers.endpoint.writeFailure = S_OK;
  speakers.endpoint.scalar = 0.123456789f;
  speakers.endpoint.volumeWrites = 0;
  const DriverChoice probed = ChooseMixerDriver(
      {[this] { return MakeDriver(); }, [] { return std::make_unique<WinmmMixerDriver>(); }});
  ASSERT_TRUE(probed.driver);
  ASSERT_TRUE(probed.passedOver.empty()) << "Core Audio serves";
  EXPECT_EQ(speakers.endpoint.scalar, 0.123456789f);
  EXPECT_EQ(speakers.endpoint.volumeWrites, 1);

  // Without the endpoint API (Windows XP) the enumerator cannot be made.
  const DriverChoice chosen = ChooseMixerDriver(
      {[] {
         return std::make_unique<CoreAudioMixerDriver>([](IMMDeviceEnumerator** out) {
           *out = nullptr;
           return REGDB_E_CLASSNOTREG;
         });
       },
       [] { return std::make_unique<WinmmMixerDriver>(); }});
  ASSERT_TRUE(chosen.driver);
  EXPECT_EQ(chosen.passedOver.size(), 1u) << "winmm serves, Core Audio passed over";
}

// An endpoint missing at the start is waited for up to ten seconds.
TEST_F(CoreAudioFaultTest, AnEndpointMissingAtTheStartIsWaitedForTenSeconds) {
  for (const int pluggedAfter : {1, 20, -1}) {
    SCOPED_TRACE(pluggedAfter);
    enumerator.defaultDevice = nullptr;
    auto owned = MakeDriver();
    driver = owned.get();
    MasterMixer master(std::move(owned));
    ::sorami::testing::RecordingFatal fatal;
    std::chrono::milliseconds waited{};
    StartWait wait;
    wait.sleep = [&](std::chrono::milliseconds span) {
      waited += span;
      if (waited == pluggedAfter * wait.interval) enumerator.MakeDefault(&headphones);
    };
    const bool started = StartMixer(master, fatal, wait).has_value();
    if (pluggedAfter < 0) {
      EXPECT_FALSE(started);
      EXPECT_EQ(waited, std::chrono::seconds(10));
      EXPECT_EQ(fatal.messages, std::vector<std::string>{std::string(kMasterControlFailedMessage)});
    } else {
      EXPECT_TRUE(started);
      EXPECT_EQ(waited, pluggedAfter * wait.interval);
      EXPECT_TRUE(fatal.messages.empty());
    }
  }
}

TEST_F(CoreAudioFaultTest, ANewDefaultDeviceIsAnnouncedAndFollowed) {
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  enumerator.MakeDefault(&headphones);
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  EXPECT_EQ(PolledVolume(), 12 * kStep);
  EXPECT_EQ(enumerator.defaultLookups, 2);
  EXPECT_EQ(speakers.endpoint.callback, nullptr) << "the old endpoint no longer reports to us";
  EXPECT_NE(headphones.endpoint.callback, nullptr);
}

TEST_F(CoreAudioFaultTest, OutsideChangesAreAnnouncedOnceUntilAPollLooks) {
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  // Someone drags the system's slider: a burst of notifications, one message.
  OnAnotherThread([this] {
    for (int level = 8; level <= 11; ++level) {
      speakers.endpoint.scalar = ScalarOfLevel(level);
      speakers.endpoint.Notify(nullptr);
    }
  });
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  EXPECT_EQ(PolledVolume(), 11 * kStep);
  OnAnotherThread([this] { speakers.endpoint.Notify(nullptr); });
  EXPECT_EQ(window.TakeAnnouncements(), 1) << "after a poll, the next change is news again";

  // The widget's own writes are not announced back to it.
  ASSERT_TRUE(mixer->FindVolume());
  ASSERT_TRUE(mixer->WriteVolume(3 * kStep));
  ASSERT_TRUE(mixer->FindMute());
  ASSERT_TRUE(mixer->WriteMute(true));
  EXPECT_EQ(window.TakeAnnouncements(), 0);
}

TEST_F(CoreAudioFaultTest, WithoutTheEnumeratorsWordEachLookupResolvesTheDefault) {
  enumerator.refusesClients = true;
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  enumerator.defaultDevice = &headphones;  // and nobody says so
  EXPECT_EQ(PolledVolume(), 12 * kStep);
  EXPECT_EQ(enumerator.defaultLookups, 4);
}

TEST_F(CoreAudioFaultTest, ClosingGivesEverythingBack) {
  Open();
  EXPECT_EQ(PolledVolume(), 7 * kStep);
  mixer.reset();
  EXPECT_EQ(enumerator.client, nullptr);
  EXPECT_EQ(speakers.endpoint.callback, nullptr);
  EXPECT_EQ(enumerator.count.references(), 1u);
  EXPECT_EQ(speakers.count.references(), 1u);
  EXPECT_EQ(speakers.endpoint.count.references(), 1u);
}

// The whole widget over the driver: a lost endpoint is waited for, and the
// one that returns shows as soon as it is announced.
TEST_F(CoreAudioFaultTest, TheWidgetWaitsForALostEndpointAndShowsTheOneThatReturns) {
  auto owned = MakeDriver();
  driver = owned.get();
  MasterMixer master(std::move(owned));
  ::sorami::testing::WholeWidget whole;
  ASSERT_TRUE(whole.Open(master));
  driver->AnnounceTo(window.announcements());
  ASSERT_TRUE(whole.Load(master));
  WidgetApp& app = *whole.app;
  const DisplayModel atSeven = app.display();
  EXPECT_TRUE(atSeven.glyphVisible[7]);

  enumerator.MakeDefault(nullptr);
  ASSERT_EQ(window.TakeAnnouncements(), 1);
  app.MixerAnnounced();  // what the window does with the message
  app.PollTick();
  app.Wheel(WheelStep::Up);
  app.PollTick();
  EXPECT_TRUE(whole.fatal.messages.empty());
  EXPECT_TRUE(app.display().glyphVisible[8]) << "the wheel step still shows";

  enumerator.MakeDefault(&headphones);
  ASSERT_EQ(window.TakeAnnouncements(), 1);
  app.PollTick();  // the tick after the wheel step's full period
  EXPECT_TRUE(app.display().glyphVisible[12]);
  EXPECT_TRUE(whole.fatal.messages.empty());
  headphones.endpoint.scalar = ScalarOfLevel(3);
  OnAnotherThread([this] { headphones.endpoint.Notify(nullptr); });
  ASSERT_EQ(window.TakeAnnouncements(), 1);
  app.MixerAnnounced();
  EXPECT_TRUE(app.display().glyphVisible[3]) << "shown at the announcement, not a tick";
}

}  // namespace
}  // namespace sorami
