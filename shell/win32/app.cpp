#include "shell/win32/app.h"

#include <optional>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "core/widget_kind.h"
#include "platform/win32/announcements.h"
#include "settings/platform_settings.h"
#include "shell/win32/fatal_box.h"
#include "shell/win32/login_start.h"
#include "shell/win32/microphone_widget.h"
#include "shell/win32/widget_window.h"

namespace sorami::win32 {

int RunWidget(HINSTANCE instance, std::unique_ptr<MixerDriver> driver, const DpiSource& dpi,
              const Launch& launch) {
  FatalBox fatal;
  // A system with no driver of this kind at all: the message of a mixer that
  // does not open, never a call through nothing.
  if (!driver) fatal.Fatal(kMixerOpenFailedMessage);
  MasterMixer mixer(std::move(driver));
  const std::optional<VolumeRange> volume = StartMixer(mixer, fatal);
  if (!volume) return 1;

  const auto store = MakePlatformProfileStore(PlatformSettingsPath(SettingsSuffix(launch.kind)));
  SettingsFile settings(*store);
  WidgetWindow window(dpi);
  if (!window.Create(instance, launch.kind)) return 1;
  fatal.Over(window);
  WidgetApp app(mixer, *volume, settings, window, window, fatal, launch.kind);
  window.Attach(app);
  RunKeyLoginStart loginStart(launch.kind);
  app.UseLoginStart(loginStart);
  MicrophoneProcess microphone;
  if (launch.kind == DeviceKind::Output) app.UseMicrophoneWidget(microphone);
  if (launch.beside) app.PlaceBesideAtFirstStart(*launch.beside);
  if (!app.Load()) return 1;
  window.SyncDisplay();
  // Outside changes are announced to the window from here on; the load's own
  // writes are not, so the start goes as it always did.
  Announcements announcements(window.handle());
  mixer.AnnounceTo(&announcements);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace sorami::win32
