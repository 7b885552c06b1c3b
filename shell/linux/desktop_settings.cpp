#include "shell/linux/desktop_settings.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "shell/desktop_settings_text.h"
#include "shell/display_scale.h"
#include "shell/double_click.h"
#include "shell/linux/no_input_method.h"
#include "shell/linux/start_atoms.h"
#include "shell/linux/x11.h"

namespace sorami {

namespace {

// Far more than either property ever holds; in 32-bit units.
constexpr long kMaxPropertyLongs = 1 << 18;

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};
using XBytes = std::unique_ptr<unsigned char, XFreeDeleter>;

// Where FLTK would stop the process for an X error, the widget goes on: the
// calls that may fail run under XErrorTrap, and any other error is harmless
// to a widget that only draws.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The whole property as bytes (8-bit format only); none when it is missing.
std::optional<std::string> ByteProperty(Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // The settings owner may go away between the two calls.
  const XErrorTrap trap;
  const int status = XGetWindowProperty(fl_display, window, property, 0, kMaxPropertyLongs, False,
                                        AnyPropertyType, &type, &format, &count, &after, &raw);
  const XBytes data(raw);
  if (status != Success || trap.Failed() || data == nullptr || format != 8 || after != 0) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(data.get()), count);
}

int DesktopDpi() {
  const std::optional<std::string> resources =
      ByteProperty(DefaultRootWindow(fl_display), AtomNamed("RESOURCE_MANAGER"));
  return resources ? DesktopDpiFromResources(*resources) : kBaseDpi;
}

int DesktopDoubleClickMs() {
  const std::string selection = XSettingsSelectionName(fl_display);
  const Window owner = XGetSelectionOwner(fl_display, AtomNamed(selection.c_str()));
  if (owner == None) return kDefaultDoubleClickMs;
  const std::optional<std::string> blob = ByteProperty(owner, AtomNamed("_XSETTINGS_SETTINGS"));
  if (!blob) return kDefaultDoubleClickMs;
  return DoubleClickMsFromXSettings(
      std::span(reinterpret_cast<const unsigned char*>(blob->data()), blob->size()));
}

DesktopMetrics ReadOpenDisplay() {
  DesktopMetrics metrics;
  metrics.dpi = DesktopDpi();
  metrics.scale = DrawScaleForDpi(metrics.dpi);
  metrics.doubleClickMs = DesktopDoubleClickMs();
  return metrics;
}

// The display and FLTK on it, and what the desktop says; false without a display.
bool OpenDisplayAndRead(DesktopMetrics& metrics) {
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  InternStartAtoms(display);
  OpenFltkWithoutInputMethod(display);
  // FLTK asks for the screens once, four round trips, and the placement needs
  // them before the window shows: asked here, beside the mixer's start.
  Fl::screen_count();
  metrics = ReadOpenDisplay();
  return true;
}

// The display opened ahead, on a thread of its own, while the mixer starts:
// both mostly wait on their servers. Until the main thread takes it over, only
// that thread uses Xlib and FLTK.
struct DisplayAhead {
  bool opened = false;
  DesktopMetrics metrics;
  std::jthread localeTables;
  std::jthread thread;  // last, so that it is joined first
};

DisplayAhead& Ahead() {
  static DisplayAhead ahead;
  return ahead;
}

}  // namespace

void StartOpeningDisplay() {
  DisplayAhead& ahead = Ahead();
  if (fl_display != nullptr || ahead.thread.joinable()) return;
  // Two threads share Xlib from here: its locks (recent releases take them anyway).
  XInitThreads();
  // Xlib reads its locale tables on first use, and the window's title needs
  // them: a millisecond, read beside the display's opening and the mixer's start.
  ahead.localeTables = std::jthread([] { XSupportsLocale(); });
  ahead.thread = std::jthread([&ahead] { ahead.opened = OpenDisplayAndRead(ahead.metrics); });
}

DesktopMetrics ReadDesktopMetrics() {
  DisplayAhead& ahead = Ahead();
  if (ahead.thread.joinable()) {
    ahead.thread.join();
    ahead.localeTables.join();
    if (ahead.opened) return ahead.metrics;
  } else if (fl_display != nullptr) {
    return ReadOpenDisplay();
  } else {
    DesktopMetrics metrics;
    if (OpenDisplayAndRead(metrics)) return metrics;
  }
  // FLTK's own open says why there is no display, and ends the process.
  fl_open_display();
  return ReadOpenDisplay();
}

}  // namespace sorami
