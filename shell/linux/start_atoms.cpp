// How it works: Xlib keeps every atom it has interned in a cache of the
// display's, and XInternAtom answers a name from that cache without asking the
// server. FLTK interns its atoms one XInternAtom call each as it opens the
// display and shows the first window; so do Xlib's own window properties
// (WM_LOCALE_NAME) and the start's reads of the desktop's settings. One
// XInternAtoms call for all of them first fills the cache in a single round
// trip, and the later calls cost none.
//
// The saving: about 50 round trips to the X server on the start's path, some
// 2 ms on a local server and far more over a network.
//
// What it leans on: the list of names that FLTK interns, which is FLTK's own
// business. A name that a new FLTK adds costs its round trip again, silently;
// linux_start_shortcuts_test records every name interned one by one during the
// start and fails for one missing here.
#include "shell/linux/start_atoms.h"

#include <iterator>
#include <string>
#include <vector>

namespace sorami {

namespace {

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

}  // namespace

std::span<const char* const> StartAtomNames() {
  return kStartAtoms;
}

std::string XSettingsSelectionName(Display* display) {
  return "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
}

void InternStartAtoms(Display* display) {
  std::string selection = XSettingsSelectionName(display);
  std::vector<char*> names;
  names.reserve(std::size(kStartAtoms) + 1);
  // Xlib's signature takes the names as non-const; it does not change them.
  for (const char* name : kStartAtoms) names.push_back(const_cast<char*>(name));
  names.push_back(selection.data());
  std::vector<Atom> atoms(names.size());
  XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
}

}  // namespace sorami
