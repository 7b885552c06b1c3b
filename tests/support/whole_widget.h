// The whole widget over a real driver, for the drivers' fault tests: the
// core's app on fake ports (a poll timer that never fires, a desktop, a
// profile in memory and a fatal box that records), started as the shells
// start it.
#pragma once

#include <optional>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "mixer/master_mixer.h"
#include "settings/settings_file.h"
#include "tests/support/core_fakes.h"

namespace sorami::testing {

struct WholeWidget {
  // Opens the mixer; false where it ended in the fatal message.
  bool Open(MasterMixer& master) {
    range = StartMixer(master, fatal);
    return range.has_value();
  }
  // Loads the widget over the open mixer; false where it ended in the fatal message.
  bool Load(MasterMixer& master) {
    app.emplace(master, *range, settings, desktop, timer, fatal, kind);
    return app->Load();
  }
  bool Start(MasterMixer& master) { return Open(master) && Load(master); }

  DeviceKind kind = DeviceKind::Output;
  RecordingFatal fatal;
  FakeTimer timer;
  FakeDesktop desktop;
  MemoryProfileStore store;
  SettingsFile settings{store};
  std::optional<VolumeRange> range;
  std::optional<WidgetApp> app;
};

}  // namespace sorami::testing
