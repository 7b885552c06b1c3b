#include "shell/win32/app.h"

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "platform/win32/announcements.h"
#include "settings/platform_settings.h"
#include "shell/win32/fatal_box.h"
#include "shell/win32/login_start.h"
#include "shell/win32/widget_window.h"

namespace sorami::win32 {

int RunWidget(HINSTANCE instance, std::unique_ptr<MixerDriver> driver, const DpiSource& dpi) {
  FatalBox fatal;
  MasterMixer mixer(std::move(driver));
  const std::optional<VolumeRange> volume = StartMixer(mixer, fatal);
  if (!volume) return 1;

  const auto store = MakePlatformProfileStore(PlatformSettingsPath());
  SettingsFile settings(*store);
  WidgetWindow window(dpi);
  if (!window.Create(instance)) return 1;
  fatal.Over(window);
  WidgetApp app(mixer, *volume, settings, window, window, fatal);
  window.Attach(app);
  RunKeyLoginStart loginStart;
  app.UseLoginStart(loginStart);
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
