// The Linux widget: the master mixer on the sound server's default sink (or
// ALSA's where no server answers), the settings file in the user's
// configuration directory, and the widget window on FLTK. With the launch
// option the same program is the microphone's widget, for the default source,
// with a settings file, a window class and a login entry of its own.
#include <FL/Fl.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "core/widget_kind.h"
#include "mixer/master_mixer.h"
#include "mixer/platform_driver.h"
#include "platform/linux/announcements.h"
#include "platform/linux/fltk_waits.h"
#include "platform/linux/program_loop.h"
#include "platform/linux/program_wait.h"
#include "platform/linux/wait_set.h"
#include "settings/platform_settings.h"
#include "settings/settings_file.h"
#include "shell/beside_place.h"
#include "shell/linux/desktop_settings.h"
#include "shell/linux/fatal_box.h"
#include "shell/linux/fonts.h"
#include "shell/linux/login_start.h"
#include "shell/linux/microphone_widget.h"
#include "shell/linux/start_failure.h"
#include "shell/linux/widget_window.h"

namespace sorami {
namespace {

class FltkFatal final : public FatalReporter {
 public:
  // While the start runs: the line for stderr that says why it failed.
  std::function<std::string()> startLine;

  void Fatal(std::string_view message) override {
    if (startLine) std::fprintf(stderr, "%s\n", startLine().c_str());
    ShowFatalBox(message, ReadDesktopMetrics().scale);
    std::exit(1);
  }
};

// A signal only writes a byte here; the loop reads it and closes the widget,
// so the exit sequence never runs inside a signal handler.
int g_closePipe[2] = {-1, -1};

extern "C" void OnCloseSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_closePipe[1], &byte, 1);
}

void OnClosePipe(int fd, void* app) {
  char byte = 0;
  [[maybe_unused]] const ssize_t got = read(fd, &byte, 1);
  static_cast<WidgetApp*>(app)->Exit();
}

// Termination, the end of the session (hang-up) and an interrupt all close
// the widget the way closing its window does.
void CloseOnSignals(WidgetApp& app) {
  if (pipe2(g_closePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  Fl::add_fd(g_closePipe[0], FL_READ, OnClosePipe, &app);
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

// Where the output's widget that opened this one stands, when it did.
std::optional<PixelPoint> OpenedBeside() {
  const char* beside = std::getenv(kBesideVariable.data());
  return beside != nullptr ? ParseBesidePlace(beside) : std::nullopt;
}

int Run(DeviceKind kind) {
  // Before the display's thread starts: from then on only that thread uses FLTK
  // until the display is taken over.
  UseJapaneseFonts();
  StartOpeningDisplay();
  // Before anything else: a second microphone's widget ends here, having
  // touched neither the sound server nor a file.
  MicrophoneClaim claim;
  if (kind == DeviceKind::Input && claim.Claim() == MicrophoneClaim::Result::HeldElsewhere) {
    return 0;
  }
  // The drivers keep their descriptors in it from the start.
  WaitSet& waits = ProgramWait();
  FltkFatal fatal;
  DriverChoice choice = ChoosePlatformMixerDriver(kind);
  const MixerDriver* chosen = choice.driver.get();  // the mixer's from here on
  MasterMixer mixer(std::move(choice.driver));
  fatal.startLine = [&choice, chosen] { return StartFailureLine(choice.passedOver, *chosen); };
  const std::optional<VolumeRange> volume = StartMixer(mixer, fatal);
  if (!volume) return 1;
  fatal.startLine = nullptr;

  const std::unique_ptr<ProfileStore> store =
      MakePlatformProfileStore(PlatformSettingsPath(SettingsSuffix(kind)));
  SettingsFile settings(*store);
  const DesktopMetrics metrics = ReadDesktopMetrics();
  FltkWidgetWindow window(metrics, waits, kind);
  // FLTK's loops, from the load on, wait on the set as the main loop does.
  const FltkWaits fltkWaits(waits);
  WidgetApp app(mixer, *volume, settings, window, window, fatal, kind);
  window.Attach(app);
  window.ShowHoverTipOn(waits);
  XdgLoginStart loginStart(kind);
  app.UseLoginStart(loginStart);
  XMicrophoneWidget microphone(waits);
  if (kind == DeviceKind::Output) {
    app.UseMicrophoneWidget(microphone);
  } else if (const std::optional<PixelPoint> beside = OpenedBeside()) {
    app.PlaceBesideAtFirstStart(*beside);
  }
  CloseOnSignals(app);
  // The output's widget closes this one as a window manager would.
  claim.CloseOn(waits, [&app] { app.Exit(); });
  // Outside changes the sound server announces show at once; the poll timer still
  // finds those that nothing announces.
  Announcements announcements([&app] { app.MixerAnnounced(); });
  mixer.AnnounceTo(&announcements);

  if (!app.Load()) return 1;
  return RunProgramLoop(window, waits, g_closePipe[0]);
}

}  // namespace
}  // namespace sorami

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return sorami::Run(sorami::KindFromArguments(arguments));
}
