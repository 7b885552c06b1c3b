#include "shell/linux/desktop_settings.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "shell/desktop_settings_text.h"
#include "shell/display_scale.h"
#include "shell/double_click.h"
#include "shell/linux/x11.h"

namespace sorami {

namespace {

// Far more than either property ever holds; in 32-bit units.
constexpr long kMaxPropertyLongs = 1 << 18;

struct XFreeDeleter {
  void operator()(unsigned char* data) const { XFree(data); }
};
using XBytes = std::unique_ptr<unsigned char, XFreeDeleter>;

// The atoms FLTK interns one by one as it opens the display, and those the
// start itself asks for: interned in one batch first, they come from Xlib's
// cache, each a round trip saved.
constexpr const char* kStartAtoms[] = {"WM_DELETE_WINDOW",
                                       "WM_PROTOCOLS",
                                       "_MOTIF_WM_HINTS",
                                       "TARGETS",
                                       "CLIPBOARD",
                                       "TIMESTAMP",
                                       "PRIMARY_TIMESTAMP",
                                       "CLIPBOARD_TIMESTAMP",
                                       "XdndAware",
                                       "XdndSelection",
                                       "XdndEnter",
                                       "XdndTypeList",
                                       "XdndPosition",
                                       "XdndLeave",
                                       "XdndDrop",
                                       "XdndStatus",
                                       "XdndActionCopy",
                                       "XdndFinished",
                                       "text/uri-list",
                                       "text/plain;charset=UTF-8",
                                       "text/plain;charset=utf-8",
                                       "text/plain",
                                       "TEXT",
                                       "COMPOUND_TEXT",
                                       "UTF8_STRING",
                                       "image/bmp",
                                       "image/png",
                                       "INCR",
                                       "_NET_WM_PID",
                                       "_NET_WM_NAME",
                                       "_NET_WM_ICON_NAME",
                                       "_NET_SUPPORTING_WM_CHECK",
                                       "_NET_WM_STATE",
                                       "_NET_WM_STATE_FULLSCREEN",
                                       "_NET_WM_FULLSCREEN_MONITORS",
                                       "_NET_WORKAREA",
                                       "_NET_WM_ICON",
                                       "_NET_ACTIVE_WINDOW",
                                       "RESOURCE_MANAGER",
                                       "_XSETTINGS_SETTINGS",
                                       "_NET_SUPPORTED",
                                       "_NET_WM_STATE_ABOVE",
                                       "_NET_WM_STATE_SKIP_TASKBAR",
                                       "_NET_WM_WINDOW_TYPE",
                                       "_NET_WM_WINDOW_TYPE_UTILITY",
                                       "_NET_WM_DESKTOP",
                                       "_NET_WM_STATE_STICKY",
                                       "WM_LOCALE_NAME"};

std::string XSettingsSelection(Display* display) {
  return "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
}

void InternStartAtoms(Display* display) {
  std::string selection = XSettingsSelection(display);
  std::vector<char*> names;
  names.reserve(std::size(kStartAtoms) + 1);
  // Xlib's signature takes the names as non-const; it does not change them.
  for (const char* name : kStartAtoms) names.push_back(const_cast<char*>(name));
  names.push_back(selection.data());
  std::vector<Atom> atoms(names.size());
  XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
}

// Where FLTK would stop the process for an X error, the widget goes on: the
// calls that may fail run under XErrorTrap, and any other error is harmless
// to a widget that only draws.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

void IgnoreFltkWarning(const char*, ...) {}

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
  const std::string selection = XSettingsSelection(fl_display);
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
  // FLTK warns when it finds no input method; the widget opens none on purpose.
  const auto warning = Fl::warning;
  Fl::warning = IgnoreFltkWarning;
  fl_open_display(display);
  Fl::warning = warning;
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

// The widget takes keys (arrows, M, Enter, Escape, Alt+F4) but never text, so
// it has no input method: FLTK opens one with the display, and that cost the
// locale's compose table and five round trips for a font set before the
// window could show. Defined here, it stands in for Xlib's for FLTK's one
// call; without a method FLTK reads keys with XLookupString.
extern "C" XIM XOpenIM(Display*, XrmDatabase, char*, char*) {
  return nullptr;
}
