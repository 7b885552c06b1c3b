// The entry of the Windows program: the mixer first, then the widget window.
#include <windows.h>

#include "core/mixer_entry.h"
#include "core/widget_app.h"
#include "mixer/driver_choice.h"
#include "settings/platform_settings.h"
#include "shell/win32_handles.h"
#include "shell/win32_widget_window.h"

namespace {

class MessageBoxFatal final : public sorami::FatalReporter {
 public:
  void Fatal(std::string_view message) override {
    MessageBoxW(nullptr, sorami::win32::Wide(message).c_str(), L"エラー", MB_OK | MB_ICONERROR);
    ExitProcess(1);
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  MessageBoxFatal fatal;
  sorami::MasterMixer mixer(sorami::MakePlatformMixerDriver());
  if (!sorami::StartMixer(mixer, fatal)) return 1;

  const auto store = sorami::MakePlatformProfileStore(sorami::PlatformSettingsPath());
  sorami::SettingsFile settings(*store);
  sorami::win32::WidgetWindow window;
  if (!window.Create(instance)) return 1;
  sorami::WidgetApp app(mixer, settings, window, window, fatal);
  window.Attach(app);
  if (!app.Load()) return 1;
  window.SyncDisplay();
  // Outside changes are announced to the window from here on; the load's own
  // writes are not, so the start goes as it always did.
  if (auto* announcements = mixer.mixerHandle.driver().postedAnnouncements()) {
    announcements->AnnounceTo(window.handle());
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
