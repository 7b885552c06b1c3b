// The sound-server driver of the default input against a real server (run once
// with PulseAudio, once with PipeWire's pulse server): two remapped sources of
// the null sink's monitor stand for microphones, parecord and pw-record for
// programs recording, a loopback for a module's own stream, and a stream with
// peak detection, opened here, for a level meter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mixer/platform_driver.h"
#include "mixer/pulse/pulse_driver.h"
#include "mixer/pulse/recordings.h"
#include "tests/mixer/heap_counter.h"
#include "tests/mixer/private_pulse.h"
#include "tests/support/shell_command.h"

extern char** environ;

namespace sorami {
namespace {

using namespace std::chrono_literals;

using testing::Shell;
using testing::ShellRun;

std::string Pactl(const std::string& args) {
  const ShellRun run = Shell("pactl " + args);
  EXPECT_EQ(run.status, 0) << "pactl " << args << ": " << run.out;
  return run.out;
}

bool OnPipeWire() {
  return Shell("pactl info").out.find("on PipeWire") != std::string::npos;
}

// Polls until DONE holds, for up to ten seconds.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// The sources by index, as `pactl list short sources` names them.
std::map<std::uint32_t, std::string> Sources() {
  std::map<std::uint32_t, std::string> sources;
  const std::regex line(R"((\d+)\t([^\t]+)\t)");
  const std::string out = Shell("pactl list short sources").out;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
       ++it) {
    sources[static_cast<std::uint32_t>(std::stoul((*it)[1]))] = (*it)[2];
  }
  return sources;
}

bool HasSource(const std::string& name) {
  for (const auto& [index, source] : Sources()) {
    if (source == name) return true;
  }
  return false;
}

// Each recording stream by its media.name (a name met before gets its index
// added: modules name all their streams alike), with the name of the source
// it records from; and into INDICES, where given, each one's index.
std::map<std::string, std::string> StreamSources(
    std::map<std::string, std::uint32_t>* indices = nullptr) {
  const std::map<std::uint32_t, std::string> sources = Sources();
  std::map<std::string, std::string> streams;
  const std::string out = Shell("pactl list source-outputs").out;
  const std::regex source(R"(\n\tSource: (\d+))");
  const std::regex number(R"(^Source Output #(\d+))");
  const std::regex name(R"re(media\.name = "([^"]*)")re");
  std::size_t at = out.find("Source Output #");
  while (at != std::string::npos) {
    const std::size_t next = out.find("Source Output #", at + 1);
    const std::string block = out.substr(at, next == std::string::npos ? next : next - at);
    std::smatch s, n, i;
    if (std::regex_search(block, s, source) && std::regex_search(block, n, name) &&
        std::regex_search(block, i, number)) {
      const auto index = static_cast<std::uint32_t>(std::stoul(s[1]));
      const std::string key = streams.count(n[1]) ? n[1].str() + " #" + i[1].str() : n[1].str();
      streams[key] = sources.count(index) ? sources.at(index) : "#" + s[1].str();
      if (indices != nullptr) (*indices)[key] = static_cast<std::uint32_t>(std::stoul(i[1]));
    }
    at = next;
  }
  return streams;
}

// The loudest channel of the source, as "front-left: 32768 / 50% / ..." says.
std::int32_t SourceVolume(const std::string& name) {
  const std::string out = Shell("pactl get-source-volume " + name).out;
  std::smatch m;
  const std::regex channel(R"(: (\d+) /)");
  std::int32_t loudest = -1;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), channel);
       it != std::sregex_iterator() && it->position() < static_cast<long>(out.find('\n')); ++it) {
    loudest = std::max(loudest, static_cast<std::int32_t>(std::stol((*it)[1])));
  }
  return loudest;
}

bool SourceMuted(const std::string& name) {
  return Shell("pactl get-source-mute " + name).out.find("Mute: yes") != std::string::npos;
}

// A program started for the test, ended by its process id when the test ends.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() { Stop(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A level meter as mixers make one: a recording stream with peak detection,
// at 25 values a second, on its own thread's loop.
class PeakMeter {
 public:
  explicit PeakMeter(const char* source) : source_(source) {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "level meter");
    pa_context_set_state_callback(context_, &OnState, this);
    pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_threaded_mainloop_start(loop_);
  }
  ~PeakMeter() {
    pa_threaded_mainloop_stop(loop_);
    if (stream_ != nullptr) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
  }
  PeakMeter(const PeakMeter&) = delete;
  PeakMeter& operator=(const PeakMeter&) = delete;

  bool Recording() {
    pa_threaded_mainloop_lock(loop_);
    const bool ready = stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(loop_);
    return ready;
  }

 private:
  static void OnState(pa_context* context, void* self) {
    auto& meter = *static_cast<PeakMeter*>(self);
    if (pa_context_get_state(context) != PA_CONTEXT_READY) return;
    const pa_sample_spec levels{PA_SAMPLE_FLOAT32, 25, 1};
    meter.stream_ = pa_stream_new(context, "peak meter", &levels, nullptr);
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              sizeof(float)};
    pa_stream_connect_record(
        meter.stream_, meter.source_, &attr,
        static_cast<pa_stream_flags_t>(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY));
  }

  const char* source_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

// The subscription the widget asks for, and one a real server refuses as a
// whole (autoload events left the protocol long ago): then the poll ticks ask.
constexpr pa_subscription_mask_t kAnnounced = AnnouncedEvents(DeviceKind::Input);
constexpr pa_subscription_mask_t kRefused =
    static_cast<pa_subscription_mask_t>(kAnnounced | PA_SUBSCRIPTION_MASK_AUTOLOAD);

class PulseInput : public ::testing::TestWithParam<pa_subscription_mask_t> {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server of the test's own";
    AddSource("desk_mic", "Desk Mic");
    AddSource("headset_mic", "Headset Mic");
    Pactl("set-default-source desk_mic");
    ASSERT_TRUE(Eventually([] { return Shell("pactl get-default-source").out == "desk_mic\n"; }));
    for (const char* source : {"desk_mic", "headset_mic"}) {
      Pactl(std::string("set-source-volume ") + source + " 30000");
      Pactl(std::string("set-source-mute ") + source + " 0");
      ASSERT_TRUE(Eventually([&] { return SourceVolume(source) == 30000; })) << source;
    }
    driver_ = std::make_unique<PulseMixerDriver>(DeviceKind::Input, GetParam());
    ASSERT_TRUE(driver_->Open());
  }
  void TearDown() override {
    programs_.clear();
    driver_.reset();
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) Pactl("unload-module " + *it);
  }

  void AddSource(const std::string& name, const std::string& description) {
    const std::string module =
        LoadModule("module-remap-source master=speakers.monitor source_name=" + name +
                   " \"source_properties='device.description=\\\"" + description + "\\\"'\"");
    ASSERT_FALSE(module.empty());
    ASSERT_TRUE(Eventually([&] { return HasSource(name); })) << name;
    if (OnPipeWire()) RecordAMoment(name);
  }
  // PipeWire 1.4 holds back a volume written to a virtual source that has
  // never run (it has no format yet) and reports its first one until it runs;
  // a sound card's source takes its volume on the card at once. A moment of
  // recording, its stream gone again before the test begins, runs it (with a
  // short latency: else the first data comes after about 2 s). PulseAudio
  // takes the writes anyway.
  static void RecordAMoment(const std::string& name) {
    const ShellRun run = Shell("timeout 30 parecord --raw --latency-msec=20 --device=" + name +
                               " 2>/dev/null | head -c 4096 | wc -c");
    ASSERT_EQ(run.out, "4096\n") << "parecord from " << name;
    ASSERT_TRUE(Eventually([&] {
      for (const auto& [stream, source] : StreamSources()) {
        if (source == name) return false;
      }
      return true;
    })) << "the moment's recording from "
        << name;
  }
  std::string LoadModule(const std::string& args) {
    const ShellRun run = Shell("pactl load-module " + args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.out;
    if (run.status != 0) return {};
    modules_.push_back(run.out.substr(0, run.out.find('\n')));
    return modules_.back();
  }
  Program& Start(std::vector<std::string> args) {
    programs_.push_back(std::make_unique<Program>(std::move(args)));
    EXPECT_TRUE(programs_.back()->started());
    return *programs_.back();
  }
  std::string RecordingFile(const std::string& name) const {
    return std::filesystem::temp_directory_path() /
           ("sorami-input-" + std::to_string(getpid()) + "-" + name + ".wav");
  }

  // Poll ticks, a fiftieth of a second apart, until SEEN holds (ten seconds
  // at most); as the widget does, each tick takes in what was announced, and
  // the driver's loop sends what was written.
  bool Seen(const std::function<bool()>& seen) {
    return Eventually([&] {
      driver_->Refresh();
      driver_->ReadAnnouncements();
      return seen();
    });
  }
  // Whether the announcement that made SEEN hold said so: news for the widget.
  bool Announced(const std::function<bool()>& seen) {
    for (int i = 0; i < 500; ++i) {
      driver_->Refresh();
      const bool news = driver_->ReadAnnouncements();
      if (seen()) return news;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "never seen";
    return false;
  }
  std::int32_t Volume() {
    std::int32_t value = -1;
    driver_->ReadVolume(value);
    return value;
  }
  bool Muted() {
    bool muted = false;
    driver_->ReadMute(muted);
    return muted;
  }
  bool Lists(const std::string& id) {
    for (const OutputDevice& input : driver_->outputChoice()->Outputs()) {
      if (input.id == id) return true;
    }
    return false;
  }
  std::vector<std::string> Programs() { return driver_->RecordingPrograms(); }

  std::unique_ptr<PulseMixerDriver> driver_;
  std::vector<std::string> modules_;
  std::vector<std::unique_ptr<Program>> programs_;
};

// The default source is followed: its name, its volume and mute both ways,
// and another default, with what it holds.
TEST_P(PulseInput, TheDefaultSourceIsFollowedBothWays) {
  ASSERT_TRUE(Seen([&] { return Volume() == 30000 && !Muted(); })) << Volume();
  EXPECT_EQ(driver_->OutputName(), "Desk Mic");
  EXPECT_TRUE(driver_->KnowsRecordings());

  Pactl("set-source-volume desk_mic 20000");
  EXPECT_TRUE(Seen([&] { return Volume() == 20000; })) << Volume();
  Pactl("set-source-mute desk_mic 1");
  EXPECT_TRUE(Seen([&] { return Muted(); }));

  ASSERT_TRUE(driver_->WriteVolume(45000));
  EXPECT_TRUE(Seen([] { return SourceVolume("desk_mic") == 45000; })) << SourceVolume("desk_mic");
  ASSERT_TRUE(driver_->WriteMute(false));
  EXPECT_TRUE(Seen([] { return !SourceMuted("desk_mic"); }));
  EXPECT_EQ(SourceVolume("headset_mic"), 30000) << "another source is left alone";

  Pactl("set-source-volume headset_mic 12345");
  Pactl("set-default-source headset_mic");
  EXPECT_TRUE(Seen([&] { return driver_->OutputName() == "Headset Mic" && Volume() == 12345; }))
      << driver_->OutputName() << " at " << Volume();
  ASSERT_TRUE(driver_->WriteMute(true));
  EXPECT_TRUE(Seen([] { return SourceMuted("headset_mic"); }));
  EXPECT_FALSE(SourceMuted("desk_mic"));
}

// The inputs are the sources a program can record from, never a sink's
// monitor; they follow the sources that come and go, and mark the default.
TEST_P(PulseInput, TheInputsAreTheSourcesButTheMonitors) {
  ASSERT_NE(driver_->outputChoice(), nullptr);
  ASSERT_TRUE(Seen([&] { return Lists("desk_mic") && Lists("headset_mic"); }));
  EXPECT_FALSE(Lists("speakers.monitor"));
  EXPECT_EQ(driver_->outputChoice()->DefaultOutput(), "desk_mic");
  for (const OutputDevice& input : driver_->outputChoice()->Outputs()) {
    if (input.id == "headset_mic") {
      EXPECT_EQ(input.name, "Headset Mic");
    }
    EXPECT_TRUE(input.playable) << input.id;
  }

  // A second sink brings a second monitor, which is not listed either.
  LoadModule("module-null-sink sink_name=hdmi");
  AddSource("usb_mic", "USB Mic");
  ASSERT_TRUE(Seen([&] { return Lists("usb_mic"); }));
  EXPECT_FALSE(Lists("hdmi.monitor"));
  Pactl("unload-module " + modules_.back());
  modules_.pop_back();
  EXPECT_TRUE(Seen([&] { return !Lists("usb_mic"); }));
  EXPECT_FALSE(driver_->outputChoice()->MakeDefault("usb_mic")) << "a source gone is not asked for";
  EXPECT_FALSE(driver_->outputChoice()->MakeDefault("speakers.monitor")) << "a monitor is no input";
}

// A choice makes the source the default and takes along the programs that
// recorded from the old default; a module's own stream (a remapped source's)
// and a program recording from another source on purpose stay where they are.
TEST_P(PulseInput, AChoiceMovesTheProgramsRecordingFromTheOldDefault) {
  AddSource("usb_mic", "USB Mic");
  // A source remapped from the default: its own stream records from it. (A
  // loopback's stream would not do: PulseAudio itself moves it to a new default.)
  LoadModule("module-remap-source master=desk_mic source_name=desk_remapped");
  Start({"parecord", "--stream-name=follows", RecordingFile("follows")});
  Start({"parecord", "--stream-name=pinned", "--device=usb_mic", RecordingFile("pinned")});
  std::map<std::string, std::string> streams;
  ASSERT_TRUE(Eventually([&] {
    streams = StreamSources();
    return streams["follows"] == "desk_mic" && streams["pinned"] == "usb_mic" &&
           streams.size() >= 3;
  })) << streams.size();
  std::string remap;
  for (const auto& [name, source] : streams) {
    if (name != "follows" && name != "pinned" && source == "desk_mic") remap = name;
  }
  ASSERT_FALSE(remap.empty()) << "the remapped source's stream";
  ASSERT_TRUE(Seen([&] { return Lists("headset_mic"); }));

  ASSERT_TRUE(driver_->outputChoice()->MakeDefault("headset_mic"));
  EXPECT_TRUE(Seen([&] {
    return driver_->outputChoice()->DefaultOutput() == "headset_mic" &&
           driver_->OutputName() == "Headset Mic";
  }));
  EXPECT_EQ(Shell("pactl get-default-source").out, "headset_mic\n");
  EXPECT_TRUE(Seen([&] {
    streams = StreamSources();
    return streams["follows"] == "headset_mic";
  })) << streams["follows"];
  EXPECT_EQ(streams["pinned"], "usb_mic");
  EXPECT_EQ(streams[remap], "desk_mic");
}

// The programs recording from the default source are known as the server
// announces them; a level meter, a module's stream and a recording from
// another source are no recordings of it.
TEST_P(PulseInput, RecordingsFromTheDefaultAreAnnounced) {
  ASSERT_TRUE(Seen([&] { return Volume() == 30000; }));
  EXPECT_FALSE(driver_->Recording());
  EXPECT_TRUE(Programs().empty());

  LoadModule("module-loopback source=desk_mic sink=speakers");
  const PeakMeter meter(nullptr);
  const PeakMeter ownMeter("desk_mic");
  Program& elsewhere =
      Start({"parecord", "--stream-name=elsewhere", "--device=headset_mic", RecordingFile("x")});
  ASSERT_TRUE(Eventually([&] { return StreamSources().count("elsewhere") == 1; }));
  EXPECT_TRUE(Eventually([&] { return StreamSources().count("peak meter") == 1; }));
  for (int tick = 0; tick < 10; ++tick) {
    driver_->Refresh();
    driver_->ReadAnnouncements();
    ASSERT_FALSE(driver_->Recording()) << "tick " << tick;
    std::this_thread::sleep_for(30ms);
  }

  Program& recorder = Start({"parecord", "--stream-name=recorder", RecordingFile("parecord")});
  EXPECT_TRUE(Announced([&] { return driver_->Recording(); }));
  EXPECT_EQ(Programs(), std::vector<std::string>{"parecord"});
  // Moved to another source by the user, and back.
  std::map<std::string, std::uint32_t> indices;
  StreamSources(&indices);
  ASSERT_EQ(indices.count("recorder"), 1u);
  const std::string recorderIndex = std::to_string(indices["recorder"]);
  // Each move is awaited on the server first, so that one the server has not
  // carried out fails as such, not as the driver's, and never overlaps the next.
  const auto moved = [&](const std::string& source) {
    Pactl("move-source-output " + recorderIndex + " " + source);
    return Eventually([&] { return StreamSources()["recorder"] == source; });
  };
  ASSERT_TRUE(moved("headset_mic"));
  EXPECT_TRUE(Announced([&] { return !driver_->Recording(); }));
  ASSERT_TRUE(moved("desk_mic"));
  EXPECT_TRUE(Announced([&] { return driver_->Recording(); }));
  elsewhere.Stop();
  recorder.Stop();
  EXPECT_TRUE(Announced([&] { return !driver_->Recording(); }));
  EXPECT_TRUE(Programs().empty());

  if (OnPipeWire()) {
    Program& native = Start({"pw-record", RecordingFile("pw-record")});
    EXPECT_TRUE(Announced([&] { return driver_->Recording(); }));
    EXPECT_EQ(Programs(), std::vector<std::string>{"pw-record"});
    native.Stop();
    EXPECT_TRUE(Announced([&] { return !driver_->Recording(); }));
  }

  // Recording from another source is news once that becomes the default.
  Start({"parecord", "--device=headset_mic", RecordingFile("later")});
  ASSERT_TRUE(Eventually([&] { return StreamSources().size() >= 4; }));
  Pactl("set-default-source headset_mic");
  EXPECT_TRUE(Announced([&] { return driver_->Recording(); }));
}

// While nothing changes, the widget's poll tick (its lookups, the volume, the
// mute, whether anything records) allocates nothing, a recording on or not.
TEST_P(PulseInput, AnIdleTickAllocatesNothing) {
  if (GetParam() == kRefused) GTEST_SKIP() << "unannounced, every tick may ask the server";
  if (MayMissDefaultChanges(Shell("pactl info").out)) {
    GTEST_SKIP() << "this server is asked for its default every few seconds";
  }
  Start({"parecord", RecordingFile("idle")});
  ASSERT_TRUE(Seen([&] { return driver_->Recording() && Volume() == 30000; }));
  // What the recording's start changed on the server is announced first.
  for (int i = 0; i < 20; ++i) {
    driver_->ReadAnnouncements();
    std::this_thread::sleep_for(10ms);
  }
  const auto tick = [&] {
    driver_->Refresh();
    driver_->ReadAnnouncements();
    std::int32_t volume = 0;
    bool muted = false;
    return driver_->FindVolume() && driver_->FindMute() && driver_->ReadVolume(volume) &&
           driver_->ReadMute(muted) && driver_->Recording();
  };
  ASSERT_TRUE(tick());
  const std::size_t before = testing::HeapAllocations();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(tick());
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(testing::HeapAllocations(), before);
}

INSTANTIATE_TEST_SUITE_P(Subscription, PulseInput, ::testing::Values(kAnnounced, kRefused),
                         [](const ::testing::TestParamInfo<pa_subscription_mask_t>& param) {
                           return param.param == kAnnounced ? "Announced" : "Refused";
                         });

// The platform's input is the server's default source where a server answers.
TEST(PlatformInput, IsTheServersDefaultSource) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server of the test's own";
  const DriverChoice choice = ChoosePlatformMixerDriver(DeviceKind::Input);
  ASSERT_NE(choice.driver, nullptr);
  EXPECT_TRUE(choice.passedOver.empty());
  EXPECT_TRUE(choice.driver->KnowsRecordings());
  const std::string name = choice.driver->OutputName();
  EXPECT_NE(name.find("Monitor of"), std::string::npos) << name;
}

// Which source outputs are programs recording, and the names they go by.
TEST(PulseRecordingStreams, OnlyAProgramsOwnLiveStreamIsARecording) {
  struct Case {
    const char* what;
    std::uint32_t client;
    int corked;
    const char* resampleMethod;
    std::vector<std::pair<const char*, const char*>> properties;
    const char* streamName;
    bool recording;
    const char* program;
  };
  const Case cases[] = {
      {"a program", 7, 0, "n/a", {{"application.name", "Recorder"}}, "x", true, "Recorder"},
      {"PulseAudio's peak detection",
       7,
       0,
       "peaks",
       {{"application.name", "Mixer"}},
       "x",
       false,
       "Mixer"},
      {"pipewire-pulse's peak detection",
       7,
       0,
       "PipeWire",
       {{"application.name", "Mixer"}, {"resample.peaks", "true"}, {"stream.monitor", "true"}},
       "x",
       false,
       "Mixer"},
      {"a stream that only watches is no peak meter",
       7,
       0,
       "PipeWire",
       {{"application.name", "Meter"}, {"stream.monitor", "true"}},
       "x",
       true,
       "Meter"},
      {"a module's stream", PA_INVALID_INDEX, 0, "n/a", {}, "Loopback", false, "Loopback"},
      {"corked", 7, 1, "n/a", {{"application.name", "Call"}}, "x", false, "Call"},
      {"nameless program",
       7,
       0,
       nullptr,
       {{"application.process.binary", "arecord"}},
       "x",
       true,
       "arecord"},
      {"empty name",
       7,
       0,
       nullptr,
       {{"application.name", ""}, {"application.process.binary", "rec"}},
       "x",
       true,
       "rec"},
      {"only a stream name", 7, 0, nullptr, {}, "Capture", true, "Capture"},
      {"nothing at all", 7, 0, nullptr, {}, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    pa_proplist* properties = pa_proplist_new();
    for (const auto& [key, value] : c.properties) pa_proplist_sets(properties, key, value);
    pa_source_output_info info{};
    info.index = 3;
    info.client = c.client;
    info.corked = c.corked;
    info.resample_method = c.resampleMethod;
    info.name = c.streamName;
    info.proplist = properties;
    EXPECT_EQ(IsRecording(info), c.recording) << c.what;
    EXPECT_STREQ(RecordingProgram(info), c.program) << c.what;
    pa_proplist_free(properties);
  }
}

// A restarted server is followed again, and what recorded before it went is
// no recording any more. PulseAudio of the test's own, stopped and started.
class PulseInputRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v pulseaudio").status != 0) GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(pulse.Start());
    setenv("XDG_RUNTIME_DIR", pulse.runtime().c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + pulse.socket()).c_str(), 1);
  }

  testing::EnvGuard guard{{"PULSE_SERVER", "XDG_RUNTIME_DIR"}};
  testing::PrivatePulse pulse;
};

TEST_F(PulseInputRestart, ARestartedServerIsFollowedAgain) {
  PulseMixerDriver driver(DeviceKind::Input);
  ASSERT_TRUE(driver.Open());
  const auto seen = [&](const std::function<bool()>& done) {
    return Eventually([&] {
      driver.Refresh();
      driver.ReadAnnouncements();
      return done();
    });
  };
  // A session without a microphone: the server's default input is the monitor.
  ASSERT_TRUE(seen([&] { return !driver.DeviceLost(); }));
  {
    Program recorder({"parecord", "/dev/null"});
    ASSERT_TRUE(seen([&] { return driver.Recording(); }));
    pulse.Stop();
    EXPECT_TRUE(seen([&] { return driver.DeviceLost() && !driver.Recording(); }));
  }
  ASSERT_TRUE(pulse.Start());
  Pactl("set-source-volume speakers.monitor 23456");
  EXPECT_TRUE(seen([&] {
    std::int32_t volume = -1;
    return !driver.DeviceLost() && driver.ReadVolume(volume) && volume == 23456;
  }));
  ASSERT_TRUE(driver.WriteMute(true));
  EXPECT_TRUE(seen([] { return SourceMuted("speakers.monitor"); }));
}

}  // namespace
}  // namespace sorami
