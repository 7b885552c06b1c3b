// The endpoints as the desktop's outputs, against an enumerator, devices and
// a policy configuration of the test's own: the list, its announcements from
// other threads, and the default set for every role or refused.
// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
#include <propidl.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/device_events.h"
#include "mixer/win32/endpoint_outputs.h"
#include "platform/win32/announcements.h"
#include "tests/mixer/win32_test_window.h"
#include "tests/support/fake_driver.h"
#include "tests/support/policy_config_stubs.h"

// COM interfaces have no virtual destructor; these objects live on the test's stack.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace sorami {
namespace {

using win32_test::MessageWindow;
using win32_test::OnAnotherThread;

// Runs EndpointOutputs, alone and behind WithEndpointOutputs, against COM objects held in memory
// whose state the tests set and then inspect. Fake supplies the reference counting, and the other
// fakes add the devices, their names, the listing and the policy. The fixture points the globals
// at its own members, the factory functions hand those out, and Start builds the outputs from the
// factories and ties them to a message window. A change is made in the enumerator first, then told
// from another thread, counted by TakeAnnouncements and taken into the list by ReadAnnouncements.
// The reference counts and the registered client show at the end what was given back.
template <typename Interface>
class Fake : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // Deletes nothing at zero, because the test's stack or a unique_ptr owns the object.
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Starts at one for the owner, so a test that finds 1 again knows that every reference taken was
  // given back.
  std::atomic<ULONG> references{1};

 protected:
  ~Fake() = default;
};

// The copy comes from COM's task allocator because the receiver of a device id or a string
// property frees it with CoTaskMemFree. The extra element is the terminator: L"ab" takes three
// wchar_t, six bytes on Windows.
wchar_t* TaskCopy(const std::wstring& text) {
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

class FakeStore final : public Fake<IPropertyStore> {
 public:
  explicit FakeStore(std::wstring friendlyName) : name(std::move(friendlyName)) {}
  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    // Leaves the value VT_EMPTY, so a key other than the name's succeeds with nothing in it, as a
    // property store reports a property it lacks.
    PropVariantInit(value);
    if (key.pid != 14) return S_OK;  // the friendly name's; any other is empty
    value->vt = VT_LPWSTR;
    // PropVariantClear frees this string, so it must be a copy and never a pointer into name.
    value->pwszVal = TaskCopy(name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }
  std::wstring name;
};

class FakeDevice final : public Fake<IMMDevice> {
 public:
  FakeDevice(std::wstring deviceId, std::wstring friendlyName)
      : id(std::move(deviceId)), store(std::move(friendlyName)) {}
  // No interface can be had from a fake device, an endpoint volume included, so these tests take
  // volumes from a scripted driver instead.
  HRESULT STDMETHODCALLTYPE Activate(REFIID, DWORD, PROPVARIANT*, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override {
    store.AddRef();
    *out = &store;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* out) override {
    *out = TaskCopy(id);
    return S_OK;
  }
  // Stays active even after an unplugging; whether a device is present is decided by the
  // enumerator's active list alone.
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    *state = DEVICE_STATE_ACTIVE;
    return S_OK;
  }
  std::wstring id;
  FakeStore store;
};

class FakeCollection final : public Fake<IMMDeviceCollection> {
 public:
  // Takes its own vector of pointers, so a listing already handed out keeps its devices when Plug
  // replaces the active ones.
  explicit FakeCollection(std::vector<FakeDevice*> listed) : devices(std::move(listed)) {}
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
    *count = static_cast<UINT>(devices.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(UINT i, IMMDevice** out) override {
    if (i >= devices.size()) return E_INVALIDARG;
    devices[i]->AddRef();
    *out = devices[i];
    return S_OK;
  }
  std::vector<FakeDevice*> devices;
};

class FakeEnumerator final : public Fake<IMMDeviceEnumerator> {
 public:
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD states,
                                               IMMDeviceCollection** out) override {
    // Counted before the arguments are checked, so a refused listing counts as well.
    ++listings;
    *out = nullptr;
    if (flow != eRender || states != DEVICE_STATE_ACTIVE) return E_INVALIDARG;
    // The collection's initial reference goes to the caller, hence no AddRef here. The enumerator
    // keeps the object itself until the end of the test, and the unique_ptr keeps its address
    // fixed while the vector grows.
    collections.push_back(std::make_unique<FakeCollection>(active));
    *out = collections.back().get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                    IMMDevice** out) override {
    *out = nullptr;
    if (flow != eRender || role != eConsole) return E_INVALIDARG;
    // A null defaultDevice plays a system without a default output.
    if (!defaultDevice) return E_NOTFOUND;
    defaultDevice->AddRef();
    *out = defaultDevice;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  RegisterEndpointNotificationCallback(IMMNotificationClient* c) override {
    ++registrations;
    // There is room for one client: a second registration would replace the first, and
    // registrations would show it as 2.
    client = c;
    c->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterEndpointNotificationCallback(IMMNotificationClient* c) override {
    // A client other than the registered one is refused, and the reference held on the registered
    // one stays.
    if (c != client) return E_INVALIDARG;
    client->Release();
    client = nullptr;
    return S_OK;
  }

  // A device plugged in or out, told as the system tells it: from its own thread.
  void Plug(std::vector<FakeDevice*> nowActive, LPCWSTR which, bool added) {
    // The new list is in place before any event goes out, so a listing made in answer to the event
    // already finds it.
    active = std::move(nowActive);
    // Captures by reference, so the other thread's work has to be over before Plug returns.
    OnAnotherThread([&] {
      if (!client) return;
      if (added) {
        // An arrival raises two events on purpose: the tests expect them to end in a single window
        // message.
        client->OnDeviceAdded(which);
        client->OnDeviceStateChanged(which, DEVICE_STATE_ACTIVE);
      } else {
        client->OnDeviceStateChanged(which, DEVICE_STATE_UNPLUGGED);
      }
    });
  }

  std::vector<FakeDevice*> active;
  FakeDevice* defaultDevice = nullptr;
  IMMNotificationClient* client = nullptr;
  int registrations = 0;
  int listings = 0;
  std::vector<std::unique_ptr<FakeCollection>> collections;
};

class FakePolicy final : public testing::PolicyConfigStubs<Fake<IPolicyConfig>> {
 public:
  HRESULT STDMETHODCALLTYPE SetDefaultEndpoint(PCWSTR device, ERole role) override {
    // Recorded before the answer is given, so a refused call is seen too, and the id is copied
    // because the caller's string may not outlive the call.
    calls.emplace_back(device, role);
    return answer;
  }
  HRESULT STDMETHODCALLTYPE SetEndpointVisibility(PCWSTR, INT) override { return E_NOTIMPL; }

  std::vector<std::pair<std::wstring, ERole>> calls;
  HRESULT answer = S_OK;
};

// The factories are plain functions: they hand out the test's objects.
FakeEnumerator* g_enumerator = nullptr;
// Null makes TestPolicy fail, which stands for a system without the policy configuration.
FakePolicy* g_policy = nullptr;
// Outlives each test and counts on across them, so a test that reads it sets it to zero first.
int g_enumeratorsMade = 0;

HRESULT TestEnumerator(IMMDeviceEnumerator** out) {
  ++g_enumeratorsMade;
  g_enumerator->AddRef();
  *out = g_enumerator;
  return S_OK;
}
HRESULT TestPolicy(IPolicyConfig** out) {
  *out = nullptr;
  if (!g_policy) return REGDB_E_CLASSNOTREG;  // as under Wine
  g_policy->AddRef();
  *out = g_policy;
  return S_OK;
}

class EndpointOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_enumerator = &enumerator;
    g_policy = &policy;
    enumerator.active = {&speakers, &headphones};
    enumerator.defaultDevice = &speakers;
  }
  void TearDown() override {
    // Goes first, while the fakes it holds references to and the globals behind the factories are
    // still in place.
    outputs.reset();
    g_enumerator = nullptr;
    g_policy = nullptr;
  }
  void Start() {
    outputs = std::make_unique<EndpointOutputs>(TestEnumerator, TestPolicy);
    ASSERT_TRUE(outputs->Start());
    outputs->AnnounceTo(window.announcements());
  }
  std::vector<OutputDevice> Listed() const {
    return {outputs->Outputs().begin(), outputs->Outputs().end()};
  }

  FakeEnumerator enumerator;
  FakePolicy policy;
  FakeDevice speakers{L"{0.0.0}.{speakers}", L"スピーカー (Realtek High Definition Audio)"};
  // The headphone sign is a surrogate pair, two wchar_t in UTF-16 and four bytes in UTF-8, so this
  // name exercises the conversion beyond the basic plane.
  FakeDevice headphones{L"{0.0.0}.{headphones}", L"Headphones \"USB\" 🎧"};
  FakeDevice dock{L"{0.0.0}.{dock}", L"Dock & Monitor"};
  MessageWindow window;
  std::unique_ptr<EndpointOutputs> outputs;
};

TEST_F(EndpointOutputsTest, ListsTheActiveEndpointsInOrderByTheirFriendlyNames) {
  Start();
  EXPECT_EQ(Listed(), (std::vector<OutputDevice>{
                          {"{0.0.0}.{speakers}", "スピーカー (Realtek High Definition Audio)"},
                          {"{0.0.0}.{headphones}", "Headphones \"USB\" 🎧"}}));
  EXPECT_EQ(outputs->DefaultOutput(), "{0.0.0}.{speakers}");
  EXPECT_TRUE(outputs->CanChoose());
  // Reading the list, and taking in with nothing announced, ask the system nothing.
  for (int i = 0; i < 3; ++i) {
    outputs->Outputs();
    outputs->ReadAnnouncements();
  }
  EXPECT_EQ(enumerator.listings, 1);
}

TEST_F(EndpointOutputsTest, DevicesThatComeAndGoAreListedAfterOneAnnouncement) {
  Start();
  enumerator.Plug({&speakers, &headphones, &dock}, L"{0.0.0}.{dock}", true);
  EXPECT_EQ(Listed().size(), 2u) << "the list is the window thread's, taken in there";
  EXPECT_EQ(window.TakeAnnouncements(), 1) << "two events, one message";
  outputs->ReadAnnouncements();
  ASSERT_EQ(Listed().size(), 3u);
  EXPECT_EQ(Listed()[2].name, "Dock & Monitor");

  // Changed before the event for the same reason as in Plug: the listener's reader asks the
  // enumerator.
  enumerator.defaultDevice = &dock;
  OnAnotherThread(
      [&] { enumerator.client->OnDefaultDeviceChanged(eRender, eConsole, L"{0.0.0}.{dock}"); });
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  outputs->ReadAnnouncements();
  EXPECT_EQ(outputs->DefaultOutput(), "{0.0.0}.{dock}");

  // No default change is announced this time; the unplugging alone must bring the new default in.
  enumerator.defaultDevice = &speakers;
  enumerator.Plug({&speakers, &headphones}, L"{0.0.0}.{dock}", false);
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  outputs->ReadAnnouncements();
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(outputs->DefaultOutput(), "{0.0.0}.{speakers}");
  // One listing from Start and one from each of the three ReadAnnouncements calls, the default's
  // change included.
  EXPECT_EQ(enumerator.listings, 4);
}

TEST_F(EndpointOutputsTest, ChoosingSetsTheDefaultForEveryRole) {
  Start();
  EXPECT_TRUE(outputs->MakeDefault("{0.0.0}.{headphones}"));
  const std::wstring id = L"{0.0.0}.{headphones}";
  // The id arrives as UTF-8 and reaches the policy as UTF-16, once for each role and in this
  // order.
  EXPECT_EQ(policy.calls, (std::vector<std::pair<std::wstring, ERole>>{
                              {id, eConsole}, {id, eMultimedia}, {id, eCommunications}}));
  // The list follows the system's word, not the request.
  EXPECT_EQ(outputs->DefaultOutput(), "{0.0.0}.{speakers}");
}

TEST_F(EndpointOutputsTest, ARefusalOrAnOutputGoneChangesNothing) {
  Start();
  policy.answer = E_NOTFOUND;  // unplugged between the menu and the choice
  EXPECT_FALSE(outputs->MakeDefault("{0.0.0}.{headphones}"));
  EXPECT_EQ(policy.calls.size(), 1u) << "no other role after a refusal";
  // Emptied so that the last check speaks of the second request alone: an id not in the list is
  // refused before the policy is asked.
  policy.calls.clear();
  EXPECT_FALSE(outputs->MakeDefault("{0.0.0}.{never-listed}"));
  EXPECT_TRUE(policy.calls.empty());
}

TEST_F(EndpointOutputsTest, WithoutThePolicyTheOutputsAreListedAndChoosingIsDisabled) {
  // Cleared before Start, so the factory fails from the first time it is asked.
  g_policy = nullptr;
  Start();
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_FALSE(outputs->CanChoose());
  EXPECT_FALSE(outputs->MakeDefault("{0.0.0}.{headphones}"));
  EXPECT_TRUE(policy.calls.empty());
}

TEST_F(EndpointOutputsTest, StopLetsGoOfEverything) {
  Start();
  // Makes the outputs use the policy first, so that the count checked below covers a policy that
  // was called.
  outputs->MakeDefault("{0.0.0}.{headphones}");
  outputs.reset();
  EXPECT_EQ(enumerator.client, nullptr);
  EXPECT_EQ(enumerator.references, 1u);
  EXPECT_EQ(policy.references, 1u);
  EXPECT_EQ(speakers.references, 1u);
  EXPECT_EQ(speakers.store.references, 1u);
}

// The wrapper the platform's driver is: the volume driver's calls pass
// through, the output is named, and the widget's announcement lets the list take in.
TEST_F(EndpointOutputsTest, BesideAVolumeDriverTheOutputsComeWithIt) {
  FakeMixerScript script;
  script.volume = 1234;
  auto wrapped = WithEndpointOutputs(std::make_unique<FakeMixerDriver>(script),
                                     std::make_unique<EndpointOutputs>(TestEnumerator, TestPolicy));
  ASSERT_TRUE(wrapped.Open());
  ASSERT_TRUE(wrapped.FindVolume());
  std::int32_t volume = 0;
  EXPECT_TRUE(wrapped.ReadVolume(volume));
  EXPECT_EQ(volume, 1234);
  ASSERT_NE(wrapped.outputChoice(), nullptr);
  EXPECT_EQ(wrapped.outputChoice()->Outputs().size(), 2u);
  // A volume driver that names no output (winmm's): the default endpoint's name.
  EXPECT_EQ(wrapped.OutputName(), "スピーカー (Realtek High Definition Audio)");
  // Changed after the driver was built from the script, and seen by the next call, so the driver
  // reads the script live.
  script.outputName = "Speakers (its own name)";
  EXPECT_EQ(wrapped.OutputName(), "Speakers (its own name)");
  wrapped.AnnounceTo(window.announcements());
  enumerator.Plug({&speakers}, L"{0.0.0}.{headphones}", false);
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  wrapped.ReadAnnouncements();
  EXPECT_EQ(wrapped.outputChoice()->Outputs().size(), 1u);
  wrapped.Close();
  EXPECT_EQ(enumerator.client, nullptr);
}

// The platform's driver: the endpoint volume and the list follow the devices
// through one enumerator and one listener, and a change is one message for both.
TEST_F(EndpointOutputsTest, TheVolumeAndTheListShareOneEnumeratorAndOneListener) {
  g_enumeratorsMade = 0;
  auto events = std::make_unique<DeviceEvents>(TestEnumerator);
  // Taken before the pointer is moved; the move hands over ownership but leaves the object where
  // it is, so the reference stays good for both users.
  DeviceEvents& shared = *events;
  WithEndpointOutputs wrapped(std::make_unique<CoreAudioMixerDriver>(shared),
                              std::make_unique<EndpointOutputs>(shared, TestPolicy),
                              std::move(events));
  ASSERT_TRUE(wrapped.Open());
  EXPECT_EQ(g_enumeratorsMade, 1);
  EXPECT_EQ(enumerator.registrations, 1);
  wrapped.AnnounceTo(window.announcements());
  enumerator.Plug({&speakers}, L"{0.0.0}.{headphones}", false);
  EXPECT_EQ(window.TakeAnnouncements(), 1);
  wrapped.ReadAnnouncements();
  EXPECT_EQ(wrapped.outputChoice()->Outputs().size(), 1u);
  wrapped.Close();
  EXPECT_EQ(enumerator.client, nullptr);
  // Checked while wrapped still exists, so it is Close that gives the enumerator back, not the
  // destructor.
  EXPECT_EQ(enumerator.references, 1u) << "the enumerator given back";
}

}  // namespace
}  // namespace sorami
