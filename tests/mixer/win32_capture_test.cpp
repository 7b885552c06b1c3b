// The Core Audio driver for the default input against the scripted endpoint
// (tests/endpoint/), loaded into this test: capture endpoints beside render
// ones, their volume and mute, the inputs list and its choice, and the
// endpoint's audio sessions as recordings, all told from the endpoint's own
// thread as the system tells them.
// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "mixer/endpoint_scale.h"
#include "mixer/master_mixer.h"
#include "mixer/platform_driver.h"
#include "mixer/win32/coreaudio_driver.h"
#include "mixer/win32/device_events.h"
#include "mixer/win32/endpoint_outputs.h"
#include "mixer/win32/recording_sessions.h"
#include "platform/win32/text.h"
#include "tests/mixer/win32_scripted_world.h"
#include "tests/mixer/win32_test_window.h"
#include "tests/support/core_fakes.h"
#include "tests/support/whole_widget.h"

namespace sorami {
namespace {

using win32_test::MessageWindow;
using win32_test::ScriptedWorld;

constexpr std::int32_t kStep = 65535 / 20;

std::int32_t Value(float scalar) {
  return EndpointScalarToValue(scalar);
}

std::wstring EndpointPath() {
  std::wstring path = L"Z:" + win32::Wide(SORAMI_SCRIPTED_ENDPOINT);
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

ScriptedWorld& World() {
  static ScriptedWorld* const world = std::make_unique<ScriptedWorld>(EndpointPath()).release();
  return *world;
}

HRESULT ScriptedPolicy(IPolicyConfig** policy) {
  return World().Make(kPolicyConfigClass, kPolicyConfigInterface, reinterpret_cast<void**>(policy));
}

// Two microphones, a disabled one and the speakers; the USB microphone is
// the default input at 30 %, the speakers the default output.
constexpr const char* kDesk =
    "service\trunning\n"
    "device\t{mic-usb}\tcapture\tactive\t0\t0.3\t1\tUSB マイク\tMicrophone\t0\n"
    "device\t{mic-array}\tcapture\tactive\t0\t0.75\t1\tマイク配列\tMicrophone\t0\n"
    "device\t{mic-off}\tcapture\tdisabled\t0\t1\t1\tLine In\tLine\t0\n"
    "device\t{speakers}\trender\tactive\t0\t0.5\t1,1\tスピーカー\tSpeakers\t0\n"
    "default\tcapture\tconsole\t{mic-usb}\n"
    "default\tcapture\tmultimedia\t{mic-usb}\n"
    "default\tcapture\tcommunications\t{mic-usb}\n"
    "default\trender\tconsole\t{speakers}\n"
    "refuse\tdefault\t0\n";

class CaptureTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(World().loaded()) << "the scripted endpoint did not load";
    World().Write(kDesk);
  }
  void TearDown() override {
    mixer.reset();
    events.reset();
    EXPECT_EQ(World().Count("enumerators"), 0) << "every enumerator given back";
    EXPECT_EQ(World().Count("session_managers"), 0);
    EXPECT_EQ(World().Count("session_notifications"), 0);
    EXPECT_EQ(World().Count("session_listeners"), 0);
  }

  // The input's driver and list over one set of device events, as the program makes them.
  void Open() {
    events = std::make_unique<DeviceEvents>(
        [](IMMDeviceEnumerator** out) { return World().MakeEnumerator(out); }, eCapture);
    auto volume = std::make_unique<CoreAudioMixerDriver>(*events);
    driver = volume.get();
    auto list = std::make_unique<EndpointOutputs>(*events, ScriptedPolicy);
    inputs = list.get();
    mixer = std::make_unique<MasterMixer>(
        std::make_unique<WithEndpointOutputs>(std::move(volume), std::move(list)));
    ASSERT_TRUE(mixer->Open());
    mixer->AnnounceTo(window.announcements());
  }
  // What the widget does with an announcement, then one poll's lookups and reads.
  std::optional<std::int32_t> Poll() {
    mixer->ReadAnnouncements();
    if (!mixer->FindVolume() || !mixer->FindMute()) return std::nullopt;
    muted = mixer->ReadMute().value_or(muted);
    return mixer->ReadVolume();
  }
  // Sends the commands, then waits for the announcement they make.
  int Outside(std::string_view commands) {
    EXPECT_TRUE(World().Send(commands)) << commands;
    for (int wait = 0; wait < 200; ++wait) {
      if (const int taken = window.TakeAnnouncements()) return taken;
      Sleep(5);
    }
    return 0;
  }

  MessageWindow window;
  std::unique_ptr<DeviceEvents> events;
  CoreAudioMixerDriver* driver = nullptr;
  EndpointOutputs* inputs = nullptr;
  std::unique_ptr<MasterMixer> mixer;
  bool muted = false;
};

std::string Master(std::string_view id) {
  return World().Device(id, 5);
}

TEST_F(CaptureTest, TheDefaultInputsVolumeAndMuteBothWaysWithAnnouncements) {
  Open();
  EXPECT_EQ(Poll(), Value(0.3f)) << "30 % of the USB microphone";
  EXPECT_EQ(mixer->OutputName(), "USB マイク");
  EXPECT_FALSE(muted);

  EXPECT_EQ(Outside("volume\t{mic-usb}\t0.6\n"), 1);
  EXPECT_EQ(Poll(), 39321);
  EXPECT_EQ(Outside("mute\t{mic-usb}\t1\n"), 1);
  Poll();
  EXPECT_TRUE(muted);

  // The widget's own writes reach the microphone and are not announced back.
  ASSERT_TRUE(mixer->WriteVolume(5 * kStep));
  ASSERT_TRUE(mixer->WriteMute(false));
  EXPECT_EQ(Value(std::stof(Master("{mic-usb}"))), 5 * kStep);
  EXPECT_EQ(World().Device("{mic-usb}", 4), "0");
  EXPECT_EQ(Master("{speakers}"), "0.5") << "the output is left alone";
  Sleep(100);
  EXPECT_EQ(window.TakeAnnouncements(), 0);

  // The output's changes are no news to the input's widget.
  ASSERT_TRUE(World().Send("volume\t{speakers}\t0.1\ndefault\t{speakers}\n"));
  Sleep(100);
  EXPECT_EQ(window.TakeAnnouncements(), 0);
  EXPECT_EQ(Poll(), 5 * kStep);
  EXPECT_EQ(mixer->OutputName(), "USB マイク");
}

TEST_F(CaptureTest, FollowsANewDefaultAnUnpluggedOneAndTheAudioServicesRestart) {
  Open();
  EXPECT_EQ(Poll(), Value(0.3f));
  EXPECT_EQ(Outside("default\t{mic-array}\n"), 1);
  EXPECT_EQ(Poll(), 49151);
  EXPECT_EQ(mixer->OutputName(), "マイク配列");

  EXPECT_EQ(Outside("state\t{mic-array}\tunplugged\n"), 1);
  EXPECT_EQ(Poll(), Value(0.3f)) << "the system's new default, the USB microphone";

  EXPECT_EQ(Outside("remove\t{mic-usb}\n"), 1);
  EXPECT_EQ(Poll(), std::nullopt);
  EXPECT_TRUE(mixer->DeviceLost()) << "no input at all: waited for";
  EXPECT_EQ(Outside("add\t{mic-new}\tHeadset\tcapture\n"), 1);
  EXPECT_EQ(Poll(), 65535);
  EXPECT_EQ(mixer->OutputName(), "Headset");

  ASSERT_TRUE(World().Send("service\tstop\n"));
  Poll();
  EXPECT_EQ(Poll(), std::nullopt);
  EXPECT_TRUE(mixer->DeviceLost());
  ASSERT_TRUE(World().Send("service\tstart\nvolume\t{mic-new}\t0.5\n"));
  EXPECT_EQ(Poll(), 32768) << "the restarted service's endpoint, resolved again";
  EXPECT_FALSE(mixer->DeviceLost());
  EXPECT_EQ(Outside("volume\t{mic-new}\t0.25\n"), 1) << "and its changes told again";
}

TEST_F(CaptureTest, TheInputsListTheActiveCaptureEndpointsAndAChoiceSetsEveryRole) {
  Open();
  OutputChoice* choice = mixer->outputChoice();
  ASSERT_NE(choice, nullptr);
  const std::vector<OutputDevice> listed(choice->Outputs().begin(), choice->Outputs().end());
  EXPECT_EQ(listed,
            (std::vector<OutputDevice>{{"{mic-usb}", "USB マイク"}, {"{mic-array}", "マイク配列"}}))
      << "no output, no disabled input";
  EXPECT_EQ(choice->DefaultOutput(), "{mic-usb}");
  ASSERT_TRUE(choice->CanChoose());

  ASSERT_TRUE(choice->MakeDefault("{mic-array}"));
  EXPECT_EQ(World().Log(), (std::vector<std::string>{"set_default\t{mic-array}\tconsole",
                                                     "set_default\t{mic-array}\tmultimedia",
                                                     "set_default\t{mic-array}\tcommunications"}));
  for (int wait = 0; wait < 200 && !window.TakeAnnouncements(); ++wait) Sleep(5);
  EXPECT_EQ(Poll(), 49151) << "the chosen input followed";
  EXPECT_EQ(choice->DefaultOutput(), "{mic-array}");
  EXPECT_FALSE(choice->MakeDefault("{speakers}")) << "an output is no input";

  EXPECT_EQ(Outside("rename\t{mic-usb}\tUSB Mic\n"), 1);
  mixer->ReadAnnouncements();
  EXPECT_EQ(choice->Outputs()[0].name, "USB Mic");
}

struct RecordingCase {
  const char* commands;  // after a recording "Recorder" on the default input
  std::vector<std::string> programs;
};

// Each the sessions of the default input after COMMANDS, and what records then.
TEST_F(CaptureTest, TheDefaultInputsActiveSessionsAreItsRecordings) {
  Open();
  Poll();
  EXPECT_TRUE(mixer->KnowsRecordings());
  EXPECT_FALSE(mixer->Recording());
  EXPECT_EQ(World().Count("session_notifications"), 1);
  // The system tells of new sessions only where the process has a
  // multithreaded apartment: a thread that entered none is in it.
  APTTYPE type = APTTYPE_STA;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  win32_test::OnAnotherThread([&] { CoGetApartmentType(&type, &qualifier); });
  EXPECT_EQ(type, APTTYPE_MTA);
  EXPECT_EQ(qualifier, APTTYPEQUALIFIER_IMPLICIT_MTA);

  EXPECT_EQ(Outside("session\t{rec}\t{mic-usb}\t-\tRecorder\nsession_state\t{rec}\tactive\n"), 1);
  Poll();
  EXPECT_TRUE(mixer->Recording());
  EXPECT_EQ(mixer->RecordingPrograms(), std::vector<std::string>{"Recorder"});

  const RecordingCase cases[] = {
      // Named by its process's executable where the session has no name.
      {"session\t{svc}\t{mic-usb}\texe:services.exe\t\nsession_state\t{svc}\tactive\n",
       {"Recorder", "services.exe"}},
      {"session\t{anon}\t{mic-usb}\t-\t\nsession_state\t{anon}\tactive\n",
       {"Recorder", "services.exe", "?"}},
      {"session_name\t{anon}\tVoice Notes\n", {"Recorder", "services.exe", "Voice Notes"}},
      {"session_state\t{svc}\tinactive\n", {"Recorder", "Voice Notes"}},
      {"session_end\t{anon}\n", {"Recorder"}},
      // Not counted: the program's own, an inactive one, one on another input.
      {"session\t{own}\t{mic-usb}\tself\tOwn meter\nsession_state\t{own}\tactive\n"
       "session\t{idle}\t{mic-usb}\t-\tIdle\n"
       "session\t{far}\t{mic-array}\t-\tElsewhere\nsession_state\t{far}\tactive\n",
       {"Recorder"}},
      {"session_state\t{idle}\tactive\n", {"Recorder", "Idle"}},
      {"session_end\t{rec}\nsession_end\t{idle}\n", {}},
  };
  for (const RecordingCase& c : cases) {
    SCOPED_TRACE(c.commands);
    EXPECT_GE(Outside(c.commands), 1) << "a session's change is announced";
    Poll();
    EXPECT_EQ(mixer->RecordingPrograms(), c.programs);
    EXPECT_EQ(mixer->Recording(), !c.programs.empty());
  }
  // Listening to each session of the default input but the program's own.
  EXPECT_EQ(World().Count("session_listeners"), 1) << "the inactive services.exe's";

  // The other input's recording counts once it is the default.
  EXPECT_EQ(Outside("default\t{mic-array}\n"), 1);
  Poll();
  EXPECT_EQ(mixer->RecordingPrograms(), std::vector<std::string>{"Elsewhere"});
  EXPECT_EQ(World().Count("session_managers"), 1) << "the old input's let go";
  EXPECT_EQ(World().Count("session_notifications"), 1);
  EXPECT_EQ(World().Count("session_listeners"), 1);
}

TEST_F(CaptureTest, RecordingsEndWithTheAudioServiceAndAreFollowedAfterItsRestart) {
  ASSERT_TRUE(
      World().Send("session\t{rec}\t{mic-usb}\t-\tRecorder\n"
                   "session_state\t{rec}\tactive\n"));
  Open();
  Poll();
  EXPECT_EQ(mixer->RecordingPrograms(), std::vector<std::string>{"Recorder"})
      << "a recording made before the start";

  EXPECT_GE(Outside("service\tstop\n"), 1);
  Poll();
  Poll();
  EXPECT_FALSE(mixer->Recording());
  ASSERT_TRUE(World().Send("service\tstart\n"));
  Poll();
  EXPECT_EQ(World().Count("session_notifications"), 1) << "the restarted service's manager";
  EXPECT_EQ(Outside("session\t{again}\t{mic-usb}\t-\tRecorder\n"
                    "session_state\t{again}\tactive\n"),
            1);
  Poll();
  EXPECT_EQ(mixer->RecordingPrograms(), std::vector<std::string>{"Recorder"});

  EXPECT_EQ(Outside("remove\t{mic-usb}\n"), 1);
  Poll();
  EXPECT_FALSE(mixer->Recording()) << "the recording ended with its input";
}

// The microphone's whole widget: "on air" as soon as a recording is announced.
TEST_F(CaptureTest, TheMicrophonesWidgetIsOnAirWhileARecordingGoesOn) {
  Open();
  ::sorami::testing::WholeWidget whole;
  whole.kind = DeviceKind::Input;
  ASSERT_TRUE(whole.Start(*mixer));
  WidgetApp& app = *whole.app;
  EXPECT_FALSE(app.display().onAir);
  EXPECT_TRUE(app.display().glyphVisible[6]);

  EXPECT_EQ(Outside("session\t{rec}\t{mic-usb}\t-\tRecorder\nsession_state\t{rec}\tactive\n"), 1);
  app.MixerAnnounced();
  EXPECT_TRUE(app.display().onAir) << "at the announcement, not a tick";
  EXPECT_NE(app.HoverText().find("Recorder"), std::string::npos) << app.HoverText();
  EXPECT_EQ(Outside("session_state\t{rec}\tinactive\n"), 1);
  app.MixerAnnounced();
  EXPECT_FALSE(app.display().onAir);
  EXPECT_TRUE(whole.fatal.messages.empty());
}

// Without any input, the start waits for one as the output's does, then
// reports the master control missing.
TEST_F(CaptureTest, WithoutAnyInputTheStartWaitsThenFails) {
  ASSERT_TRUE(World().Send("remove\t{mic-usb}\nremove\t{mic-array}\nremove\t{mic-off}\n"));
  Open();
  mixer->Close();
  ::sorami::testing::RecordingFatal fatal;
  std::chrono::milliseconds waited{};
  StartWait wait;
  wait.sleep = [&](std::chrono::milliseconds span) { waited += span; };
  EXPECT_FALSE(StartMixer(*mixer, fatal, wait).has_value());
  EXPECT_EQ(waited, std::chrono::seconds(10));
  EXPECT_EQ(fatal.messages, std::vector<std::string>{std::string(kMasterControlFailedMessage)});
}

// The program's input driver: Core Audio alone (winmm's mixer knows no
// recordings), taken even before it has an input, with the inputs beside it.
TEST(PlatformInputDriverTest, IsCoreAudiosCaptureEndpointWithTheInputsAndTheirRecordings) {
  const DriverChoice choice = ChoosePlatformMixerDriver(DeviceKind::Input);
  ASSERT_TRUE(choice.driver);
  EXPECT_TRUE(choice.passedOver.empty());
  EXPECT_TRUE(choice.driver->KnowsRecordings());
  EXPECT_NE(choice.driver->outputChoice(), nullptr);
  EXPECT_FALSE(ChoosePlatformMixerDriver(DeviceKind::Output).driver->KnowsRecordings());
}

TEST(ProcessNameTest, IsTheExecutablesFileName) {
  EXPECT_EQ(ProcessName(GetCurrentProcessId()), "win32_capture_test.exe");
  EXPECT_EQ(ProcessName(0), "");
}

}  // namespace
}  // namespace sorami
