// The ALSA driver against the real sound server: a PulseAudio null sink
// "speakers" reached through ALSA's default device.
#include "mixer/alsa/alsa_driver.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mixer/master_mixer.h"
#include "platform/linux/announcements.h"
#include "platform/linux/poll_wait.h"
#include "platform/linux/program_wait.h"
#include "platform/linux/wait_set.h"
#include "tests/mixer/private_pulse.h"
#include "tests/support/shell_command.h"

namespace sorami {
namespace {

using testing::Env;
using testing::EnvGuard;
using testing::IsSocket;
using testing::PrivatePulse;

constexpr std::int32_t kStep = 65535 / 20;  // 3276, as the widget computes it
// PulseAudio's raw volume of 100%, the top of the pulse plugin's element range.
constexpr std::int64_t kPulseNorm = 65536;

// The socket the pulse plugin will connect to, as libpulse finds it.
std::optional<std::string> ServerSocket() {
  if (auto server = Env("PULSE_SERVER")) {
    if (server->rfind("unix:", 0) == 0) return server->substr(5);
    return std::nullopt;
  }
  if (auto xdg = Env("XDG_RUNTIME_DIR")) return *xdg + "/pulse/native";
  return std::nullopt;
}

bool ServerReachable() {
  const auto socket = ServerSocket();
  return socket && IsSocket(*socket);
}

using testing::Shell;
using testing::ShellRun;

void Pactl(const std::string& args) {
  const ShellRun run = Shell("pactl " + args);
  ASSERT_EQ(run.status, 0) << "pactl " << args << ": " << run.out;
}

// Raw volume of every channel of the sink, as "front-left: 32768 / 50% / ..." says.
std::vector<std::int64_t> SinkVolumes() {
  const ShellRun run = Shell("pactl get-sink-volume speakers");
  std::vector<std::int64_t> volumes;
  if (run.status != 0) return volumes;
  const std::string first = run.out.substr(0, run.out.find('\n'));
  const std::regex channel(R"([a-z-]+: (\d+) /)");
  for (auto it = std::sregex_iterator(first.begin(), first.end(), channel);
       it != std::sregex_iterator(); ++it) {
    volumes.push_back(std::stoll((*it)[1]));
  }
  return volumes;
}

std::string SinkMute() {
  const ShellRun run = Shell("pactl get-sink-mute speakers");
  return run.out.substr(0, run.out.find('\n'));
}

// Another program's change reaches us as an event of the sound server,
// delivered a moment after pactl returns; read until it has arrived.
std::int32_t ReadOnceArrived(const std::function<std::optional<std::int32_t>()>& read,
                             std::int32_t expected) {
  std::int32_t value = -1;
  for (int i = 0; i < 200; ++i) {
    if (const std::optional<std::int32_t> got = read()) value = *got;
    if (value == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return value;
}

struct AlsaSpeakers : ::testing::Test {
  AlsaMixerDriver* alsa = nullptr;
  std::unique_ptr<MasterMixer> mixer;

  void SetUp() override {
    if (!ServerReachable()) {
      GTEST_SKIP() << "no PulseAudio server reachable (PULSE_SERVER / XDG_RUNTIME_DIR socket); "
                      "start one with tests/env/start.sh STATE pulse and source its env.sh";
    }
    Pactl("set-sink-mute speakers 0");
    Pactl("set-sink-volume speakers 65536");
    auto owned = std::make_unique<AlsaMixerDriver>();
    alsa = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    ASSERT_TRUE(mixer->Open());
  }
};

TEST_F(AlsaSpeakers, DeviceZeroPresentsVolumeAndMuteOfTheSpeakersLine) {
  EXPECT_EQ(mixer->FindVolume(), (VolumeRange{0, 65535}));
  ASSERT_TRUE(mixer->FindMute());
  EXPECT_FALSE(mixer->DeviceLost());

  mixer->Close();
  EXPECT_FALSE(mixer->FindVolume());
  MixerDriver& closed = *alsa;
  std::int32_t value = -1;
  bool muted = true;
  EXPECT_FALSE(closed.FindVolume());
  EXPECT_FALSE(closed.FindMute());
  EXPECT_FALSE(closed.ReadVolume(value));
  EXPECT_FALSE(closed.ReadMute(muted));
  EXPECT_FALSE(closed.WriteVolume(0));
  EXPECT_FALSE(closed.WriteMute(false));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(muted);
  EXPECT_FALSE(closed.DeviceLost()) << "a closed device is not waited for";
}

TEST_F(AlsaSpeakers, LevelWrittenIsWhatTheSinkReports) {
  for (const std::int32_t level : {0, 1, 7, 10, 13, 19, 20}) {
    ASSERT_TRUE(mixer->FindVolume());
    const std::int64_t written = std::int64_t{level} * kStep;
    ASSERT_TRUE(mixer->WriteVolume(static_cast<std::int32_t>(written)));
    // The element value is the standard value scaled up to 0..65536, rounded up.
    const std::int64_t expected = (written * kPulseNorm + 65534) / 65535;
    const std::vector<std::int64_t> volumes = SinkVolumes();
    ASSERT_EQ(volumes.size(), 2u) << "level " << level;
    for (const std::int64_t v : volumes) EXPECT_EQ(v, expected) << "level " << level;
    EXPECT_EQ(mixer->ReadVolume(), written) << "level " << level;
  }
}

// A balance set elsewhere stays: each channel is scaled, the louder one to the level.
TEST_F(AlsaSpeakers, AWriteKeepsTheBalance) {
  struct Case {
    std::string pactlArgs;
    std::int64_t left, right;
    std::int32_t level;
  };
  for (const Case& c : {Case{"65536 32768", 65536, 32768, 10}, Case{"16384 65536", 16384, 65536, 5},
                        Case{"40000 20000", 40000, 20000, 20}}) {
    ASSERT_TRUE(mixer->FindVolume());
    // From another volume first, so that the balance's arrival shows in the read.
    Pactl("set-sink-volume speakers 1000");
    const auto readVolume = [&] { return mixer->ReadVolume(); };
    ASSERT_EQ(ReadOnceArrived(readVolume, 999), 999);
    Pactl("set-sink-volume speakers " + c.pactlArgs);
    const std::int64_t loud = std::max(c.left, c.right);
    ASSERT_EQ(ReadOnceArrived(readVolume, static_cast<std::int32_t>(loud * 65535 / kPulseNorm)),
              loud * 65535 / kPulseNorm)
        << c.pactlArgs;
    const std::int64_t written = std::int64_t{c.level} * kStep;
    ASSERT_TRUE(mixer->WriteVolume(static_cast<std::int32_t>(written)));
    const std::int64_t top = (written * kPulseNorm + 65534) / 65535;
    const auto share = [&](std::int64_t v) { return (v * top + loud / 2) / loud; };
    EXPECT_EQ(SinkVolumes(), (std::vector<std::int64_t>{share(c.left), share(c.right)}))
        << c.pactlArgs << " to level " << c.level;
    EXPECT_EQ(mixer->ReadVolume(), written) << c.pactlArgs;
  }
}

TEST_F(AlsaSpeakers, VolumeSetByAnotherProgramIsReadBack) {
  struct Case {
    std::string pactlArgs;
    std::int64_t louder;  // the louder channel's raw volume
    std::int32_t level;
  };
  for (const Case& c :
       {Case{"32768", 32768, 10}, Case{"3277", 3277, 1}, Case{"3276", 3276, 0}, Case{"0", 0, 0},
        Case{"65536", 65536, 20}, Case{"20000 40000", 40000, 12}, Case{"40000 20000", 40000, 12}}) {
    ASSERT_TRUE(mixer->FindVolume());
    Pactl("set-sink-volume speakers " + c.pactlArgs);
    // The louder channel, scaled down from 0..65536, rounded down.
    const auto expected = static_cast<std::int32_t>(c.louder * 65535 / kPulseNorm);
    const std::int32_t value = ReadOnceArrived([&] { return mixer->ReadVolume(); }, expected);
    EXPECT_EQ(value, expected) << c.pactlArgs;
    EXPECT_EQ(value / kStep, c.level) << c.pactlArgs;
  }
}

TEST_F(AlsaSpeakers, MuteFollowsTheSinkBothWays) {
  ASSERT_TRUE(mixer->FindMute());
  for (const int mute : {1, 0, 1, 0}) {
    Pactl("set-sink-mute speakers " + std::to_string(mute));
    const auto readMute = [&]() -> std::optional<std::int32_t> {
      if (const std::optional<bool> muted = mixer->ReadMute()) return *muted ? 1 : 0;
      return std::nullopt;
    };
    EXPECT_EQ(ReadOnceArrived(readMute, mute), mute);
  }
  ASSERT_TRUE(mixer->WriteMute(true));
  EXPECT_EQ(SinkMute(), "Mute: yes");
  ASSERT_TRUE(mixer->WriteMute(false));
  EXPECT_EQ(SinkMute(), "Mute: no");
  ASSERT_TRUE(mixer->WriteMute(true));
  EXPECT_EQ(SinkMute(), "Mute: yes");
  EXPECT_EQ(mixer->ReadMute(), true);
}

// The pulse plugin's Capture element is the server's default source: here
// the null sink's monitor, whose volume and mute pactl sets and reads.
struct AlsaCapture : ::testing::Test {
  void SetUp() override {
    if (!ServerReachable()) GTEST_SKIP() << "no PulseAudio server reachable";
    Pactl("set-sink-volume speakers 65536");
    Pactl("set-sink-mute speakers 0");
    Pactl("set-source-volume speakers.monitor 65536");
    Pactl("set-source-mute speakers.monitor 0");
    auto owned = std::make_unique<AlsaMixerDriver>("default", ProgramWait(), DeviceKind::Input);
    alsa = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    ASSERT_TRUE(mixer->Open());
  }

  AlsaMixerDriver* alsa = nullptr;
  std::unique_ptr<MasterMixer> mixer;
};

std::string SourceMute() {
  const ShellRun run = Shell("pactl get-source-mute speakers.monitor");
  return run.out.substr(0, run.out.find('\n'));
}

std::vector<std::int64_t> Volumes(const std::string& what) {
  const ShellRun run =
      Shell("pactl get-" + what + "-volume " + (what == "sink" ? "speakers" : "speakers.monitor"));
  std::vector<std::int64_t> volumes;
  const std::string first = run.out.substr(0, run.out.find('\n'));
  const std::regex channel(R"([a-z-]+: (\d+) /)");
  for (auto it = std::sregex_iterator(first.begin(), first.end(), channel);
       it != std::sregex_iterator(); ++it) {
    volumes.push_back(std::stoll((*it)[1]));
  }
  return volumes;
}

// The recording level and its mute, both ways; the speakers are left alone,
// and ALSA tells nothing of who records.
TEST_F(AlsaCapture, TheCaptureElementIsTheDefaultSourceBothWays) {
  EXPECT_EQ(mixer->FindVolume(), (VolumeRange{0, 65535}));
  ASSERT_TRUE(mixer->FindMute());
  EXPECT_FALSE(alsa->KnowsRecordings());
  EXPECT_FALSE(alsa->Recording());
  EXPECT_EQ(mixer->ReadVolume(), 65535);

  Pactl("set-source-volume speakers.monitor 32768");
  const std::int32_t half = 32768 * 65535 / kPulseNorm;
  EXPECT_EQ(ReadOnceArrived([&] { return mixer->ReadVolume(); }, half), half);
  const std::int32_t written = 7 * kStep;
  ASSERT_TRUE(mixer->WriteVolume(written));
  const std::int64_t expected = (std::int64_t{written} * kPulseNorm + 65534) / 65535;
  EXPECT_EQ(Volumes("source"), (std::vector<std::int64_t>{expected, expected}));
  EXPECT_EQ(mixer->ReadVolume(), written);

  const auto readMute = [&]() -> std::optional<std::int32_t> {
    if (const std::optional<bool> muted = mixer->ReadMute()) return *muted ? 1 : 0;
    return std::nullopt;
  };
  Pactl("set-source-mute speakers.monitor 1");
  EXPECT_EQ(ReadOnceArrived(readMute, 1), 1);
  ASSERT_TRUE(mixer->WriteMute(false));
  EXPECT_EQ(SourceMute(), "Mute: no");
  ASSERT_TRUE(mixer->WriteMute(true));
  EXPECT_EQ(SourceMute(), "Mute: yes");

  EXPECT_EQ(Volumes("sink"), (std::vector<std::int64_t>{kPulseNorm, kPulseNorm}));
  EXPECT_EQ(SinkMute(), "Mute: no");
}

std::vector<pollfd> PollFds(const AlsaMixerDriver& driver) {
  const std::span<const pollfd> fds = driver.descriptors();
  return {fds.begin(), fds.end()};
}

// True once one of the descriptors is readable, waiting up to five seconds.
bool BecomesReadable(const AlsaMixerDriver& driver) {
  std::vector<pollfd> fds = PollFds(driver);
  if (fds.empty()) return false;
  return poll(fds.data(), static_cast<nfds_t>(fds.size()), 5000) > 0;
}

bool Readable(const AlsaMixerDriver& driver) {
  std::vector<pollfd> fds = PollFds(driver);
  return !fds.empty() && poll(fds.data(), static_cast<nfds_t>(fds.size()), 0) > 0;
}

TEST_F(AlsaSpeakers, AnnouncedChangeIsTakenInFromTheDescriptors) {
  Announcements nobody(nullptr);
  alsa->AnnounceTo(&nobody);
  EXPECT_EQ(ProgramWait().descriptors().size(), alsa->descriptors().size());
  ASSERT_TRUE(mixer->FindVolume());
  // What opening announced is read first.
  if (Readable(*alsa)) alsa->ReadAnnouncements();
  EXPECT_EQ(mixer->ReadVolume(), 65535);

  Pactl("set-sink-volume speakers 32768");
  ASSERT_TRUE(BecomesReadable(*alsa));
  // Watched reads leave the descriptors to the watcher: the old value stands
  // until the announcement is read, and then the new one shows.
  EXPECT_EQ(mixer->ReadVolume(), 65535);
  EXPECT_TRUE(alsa->ReadAnnouncements()) << "an announcement is news for the widget";
  EXPECT_FALSE(Readable(*alsa)) << "the descriptor is drained";
  EXPECT_EQ(mixer->ReadVolume(), 32768 * 65535 / kPulseNorm);
  EXPECT_FALSE(alsa->DeviceLost());
  alsa->AnnounceTo(nullptr);
  EXPECT_FALSE(alsa->descriptors().empty());
}

bool HavePulseaudio() {
  return Shell("command -v pulseaudio").status == 0;
}

// A private sound server of the test's own, which it can stop and start again.
class AlsaRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePulseaudio()) GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(pulse.Start());
    setenv("XDG_RUNTIME_DIR", pulse.runtime().c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + pulse.socket()).c_str(), 1);
  }

  EnvGuard guard{{"PULSE_SERVER", "XDG_RUNTIME_DIR"}};
  PrivatePulse pulse;
};

// ALSA's error handler as its library holds it now. The driver loads the
// library when it first needs it; this loads the same one.
snd_lib_error_handler_t AlsaErrorHandler() {
  void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  void* const variable = dlsym(library, "snd_lib_error");
  snd_lib_error_handler_t handler = nullptr;
  if (variable != nullptr) std::memcpy(&handler, variable, sizeof handler);
  dlclose(library);
  return handler;
}

// ALSA's complaints stay off standard error while any driver lives, through
// its reopens too, and the handler is ALSA's own again after the last.
TEST_F(AlsaRestart, AlsaStaysQuietWhileADriverLivesReopensIncluded) {
  const snd_lib_error_handler_t alsaOwn = AlsaErrorHandler();
  ASSERT_NE(alsaOwn, nullptr);
  {
    const AlsaMixerDriver first;
    const snd_lib_error_handler_t quiet = AlsaErrorHandler();
    EXPECT_NE(quiet, alsaOwn);
    {
      auto driver = std::make_unique<AlsaMixerDriver>();
      AlsaMixerDriver& alsa = *driver;
      MasterMixer mixer(std::move(driver));
      ASSERT_TRUE(mixer.Open());
      ASSERT_TRUE(mixer.FindVolume());
      pulse.Stop();
      EXPECT_EQ(mixer.ReadVolume(), std::nullopt);
      EXPECT_FALSE(mixer.FindVolume()) << "a reopen that fails";
      ASSERT_TRUE(pulse.Start());
      ASSERT_TRUE(mixer.FindVolume());
      EXPECT_GE(alsa.reopens(), 1);
      EXPECT_EQ(AlsaErrorHandler(), quiet);
    }
    EXPECT_EQ(AlsaErrorHandler(), quiet) << "a driver still lives";
  }
  EXPECT_EQ(AlsaErrorHandler(), alsaOwn);
}

TEST_F(AlsaRestart, RestartedSoundServerIsFoundAndReadAgain) {
  auto driver = std::make_unique<AlsaMixerDriver>();
  AlsaMixerDriver& alsa = *driver;
  MasterMixer mixer(std::move(driver));
  ASSERT_TRUE(mixer.Open());
  ASSERT_TRUE(mixer.FindVolume());
  ASSERT_TRUE(mixer.WriteVolume(5 * kStep));
  EXPECT_EQ(mixer.ReadVolume(), 5 * kStep);

  EXPECT_FALSE(alsa.DeviceLost());

  pulse.Stop();
  // While the server is away lookups and reads fail, the device counts as
  // lost (not missing), there is nothing to watch, and nothing crashes.
  EXPECT_EQ(mixer.ReadVolume(), std::nullopt);
  EXPECT_FALSE(mixer.FindVolume());
  EXPECT_TRUE(alsa.DeviceLost());
  EXPECT_TRUE(alsa.descriptors().empty());

  ASSERT_TRUE(pulse.Start());
  // The new server starts its sink at 100%: the value comes from it, not from
  // what the old handle remembered.
  const std::optional<VolumeRange> range = mixer.FindVolume();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->max, 65535);
  EXPECT_EQ(mixer.ReadVolume(), 65535);
  ASSERT_TRUE(mixer.FindMute());
  EXPECT_EQ(mixer.ReadMute(), false);
  ASSERT_TRUE(mixer.FindVolume());
  ASSERT_TRUE(mixer.WriteVolume(13 * kStep));
  EXPECT_EQ(SinkVolumes(), (std::vector<std::int64_t>{(13 * kStep * kPulseNorm + 65534) / 65535,
                                                      (13 * kStep * kPulseNorm + 65534) / 65535}));
  EXPECT_GE(alsa.reopens(), 1);
  EXPECT_FALSE(alsa.DeviceLost());
  EXPECT_FALSE(alsa.descriptors().empty());
}

// Waits on WAITS as the widget's own loop does, one ppoll and a wake at a
// time, until `done` holds, for up to ten seconds.
bool LoopUntil(WaitSet& waits, const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    const std::span<pollfd> fds = waits.descriptors();
    const timespec wait = PollWait(std::chrono::milliseconds(50));
    if (ppoll(fds.data(), fds.size(), &wait, nullptr) >= 0) waits.Wake(WaitSet::Clock::now());
  }
  return done();
}

TEST_F(AlsaRestart, LoopHearsAnnouncementsBeforeAndAfterARestart) {
  WaitSet waits;
  auto driver = std::make_unique<AlsaMixerDriver>("default", waits);
  AlsaMixerDriver& alsa = *driver;
  MasterMixer mixer(std::move(driver));
  ASSERT_TRUE(mixer.Open());
  ASSERT_TRUE(mixer.FindVolume());
  std::int32_t heard = -1;
  Announcements announcements([&] {
    alsa.ReadAnnouncements();
    heard = mixer.ReadVolume().value_or(heard);
  });
  alsa.AnnounceTo(&announcements);
  EXPECT_FALSE(waits.descriptors().empty());

  Pactl("set-sink-volume speakers 32768");
  const std::int32_t half = 32768 * 65535 / kPulseNorm;
  EXPECT_TRUE(LoopUntil(waits, [&] { return heard == half; })) << "heard " << heard;

  // The gone server's hang-up is an announcement too: the handle is dropped
  // and its descriptors leave the wait.
  pulse.Stop();
  EXPECT_TRUE(LoopUntil(waits, [&] { return waits.descriptors().empty(); }));
  EXPECT_TRUE(alsa.DeviceLost());

  ASSERT_TRUE(pulse.Start());
  EXPECT_TRUE(LoopUntil(waits, [&] { return mixer.FindVolume().has_value(); }));
  // The new handle's descriptors are in the wait, and its announcements heard.
  EXPECT_FALSE(waits.descriptors().empty());
  Pactl("set-sink-volume speakers 16384");
  const std::int32_t quarter = 16384 * 65535 / kPulseNorm;
  EXPECT_TRUE(LoopUntil(waits, [&] { return heard == quarter; })) << "heard " << heard;
  alsa.AnnounceTo(nullptr);
}

TEST_F(AlsaRestart, RestartBetweenTwoReadsIsNotAFailedLookup) {
  MasterMixer mixer(std::make_unique<AlsaMixerDriver>());
  ASSERT_TRUE(mixer.Open());
  ASSERT_TRUE(mixer.FindMute());
  ASSERT_TRUE(mixer.WriteMute(true));
  pulse.Stop();
  ASSERT_TRUE(pulse.Start());
  // The first calls after the restart already reach the new, unmuted server:
  // the poll tick's lookup must not end the widget, nor show the old state.
  ASSERT_TRUE(mixer.FindMute());
  EXPECT_EQ(mixer.ReadMute(), false);
  ASSERT_TRUE(mixer.WriteMute(true));
  EXPECT_EQ(SinkMute(), "Mute: yes");
}

// Runs `body` in a child process, so that its environment and any crash stay there.
int InChild(bool (*body)()) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(AlsaUnreachable, NoServerMeansNoDeviceWithoutCrashing) {
  struct Case {
    const char* what;
    bool (*body)();
  };
  const Case cases[] = {
      {"dead PULSE_SERVER socket",
       [] {
         setenv("PULSE_SERVER", "unix:/nonexistent/sorami/pulse/native", 1);
         setenv("XDG_RUNTIME_DIR", "/nonexistent/sorami", 1);
         MasterMixer mixer(std::make_unique<AlsaMixerDriver>());
         return !(mixer.Open() && mixer.FindVolume());
       }},
      {"unknown ALSA device",
       [] {
         AlsaMixerDriver driver("sorami_no_such_device");
         return !driver.Open() && !driver.FindVolume() && !driver.DeviceLost();
       }},
  };
  for (const Case& c : cases) {
    const int status = InChild(c.body);
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": child died, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": the device was found";
  }
}

}  // namespace
}  // namespace sorami
