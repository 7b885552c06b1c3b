#!/usr/bin/env python3
"""Writes the seeds of desktop_settings_fuzz from a real X server: what a
settings daemon publishes and what xrdb loads, as the desktops set them.

Usage: capture_desktop_settings.py   (needs Xvfb, xsettingsd and xrdb: Debian's
xvfb, xsettingsd and x11-xserver-utils; rewrites seeds/desktop_settings_fuzz/)

Each desktop's settings are served by xsettingsd under a private Xvfb and the
_XSETTINGS_SETTINGS property is read back as the server holds it; each
resource text is loaded with xrdb and RESOURCE_MANAGER read back. The daemon
writes its own byte order only, so the big-endian seeds are the captured
blobs' settings written again field by field; the same writer must first give
back each captured little-endian blob byte for byte.
"""

import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import time

# The settings as each desktop's own daemon publishes them.
DESKTOPS = {
    "gnome": """Net/DoubleClickTime 400
Net/DoubleClickDistance 5
Net/DndDragThreshold 8
Net/CursorBlink 1
Net/CursorBlinkTime 1200
Net/ThemeName "Adwaita"
Net/IconThemeName "Adwaita"
Net/SoundThemeName "freedesktop"
Net/EnableEventSounds 1
Net/EnableInputFeedbackSounds 0
Gtk/CursorThemeName "Adwaita"
Gtk/CursorThemeSize 24
Gtk/FontName "Cantarell 11"
Gtk/KeyThemeName "Default"
Gtk/DecorationLayout "appmenu:close"
Gtk/EnablePrimaryPaste 1
Gtk/RecentFilesEnabled 1
Gtk/OverlayScrolling 1
Gtk/DialogsUseHeader 1
Gtk/IMModule ""
Xft/Antialias 1
Xft/Hinting 1
Xft/HintStyle "hintslight"
Xft/RGBA "rgb"
Xft/DPI 98304
Gdk/WindowScalingFactor 1
Gdk/UnscaledDPI 98304
Fontconfig/Timestamp 0
""",
    "gnome_hidpi": """Net/DoubleClickTime 400
Net/ThemeName "Adwaita"
Gtk/CursorThemeSize 48
Gtk/FontName "Cantarell 11"
Xft/DPI 196608
Gdk/WindowScalingFactor 2
Gdk/UnscaledDPI 98304
""",
    "xfce": """Net/ThemeName "Greybird"
Net/IconThemeName "elementary-xfce-dark"
Net/DoubleClickTime 250
Net/DoubleClickDistance 5
Net/DndDragThreshold 8
Net/CursorBlink 1
Net/CursorBlinkTime 1200
Net/SoundThemeName "default"
Net/EnableEventSounds 0
Net/EnableInputFeedbackSounds 0
Xft/DPI -1
Xft/Antialias -1
Xft/Hinting -1
Xft/HintStyle "hintnone"
Xft/RGBA "none"
Gtk/CanChangeAccels 0
Gtk/ColorPalette "black:white:gray50:red:purple:blue:light blue:green:yellow:orange:lavender:brown:goldenrod4:dodger blue:pink:light green:gray10:gray30:gray75:gray90"
Gtk/FontName "Sans 10"
Gtk/MonospaceFontName "Monospace 10"
Gtk/IconSizes ""
Gtk/KeyThemeName ""
Gtk/ToolbarStyle "icons"
Gtk/ToolbarIconSize 3
Gtk/MenuImages 1
Gtk/ButtonImages 1
Gtk/MenuBarAccel "F10"
Gtk/CursorThemeName ""
Gtk/CursorThemeSize 0
Gtk/DecorationLayout "menu:minimize,maximize,close"
Gtk/DialogsUseHeader 0
Gtk/TitlebarMiddleClick "lower"
Gdk/WindowScalingFactor 1
""",
    # The Plasma session's own file for the daemon names no double-click time.
    "kde": """Net/ThemeName "Breeze"
Gtk/PrimaryButtonWarpsSlider 1
Gtk/FontName "Noto Sans,  10"
Gtk/CursorThemeName "breeze_cursors"
Gtk/CursorThemeSize 24
Net/IconThemeName "breeze"
Gtk/EnableAnimations 1
Gtk/DecorationLayout "icon:minimize,maximize,close"
Net/SoundThemeName "ocean"
Gtk/ToolbarStyle 3
Gtk/MenuImages 1
Gtk/ButtonImages 1
Gdk/WindowScalingFactor 1
""",
    "mate_colours": """Net/DoubleClickTime 1000
Net/ThemeName "Menta"
Gtk/FontName "Ubuntu 11"
Gtk/ColorScheme "fg_color:#000000\\nbg_color:#edeceb"
Gtk/SelectedColor (18504, 33410, 51400, 65535)
Xft/DPI 147456
""",
    "named_in_japanese": """Net/DoubleClickTime 500
Gtk/FontName "IPAゴシック 11"
Net/ThemeName "テーマ"
""",
}

# Resource texts as the desktops load them (the settings daemon or ~/.Xresources).
RESOURCES = {
    "gnome": "Xft.antialias:\t1\nXft.hinting:\t1\nXft.hintstyle:\thintslight\nXft.rgba:\trgb\n"
             "Xft.dpi:\t96\nXcursor.size:\t24\nXcursor.theme:\tAdwaita\n",
    "kde_hidpi": "Xft.dpi: 192\nXft.antialias: true\nXft.rgba: rgb\nXcursor.theme: breeze_cursors\n"
                 "Xcursor.size: 48\n",
    "xfce_fraction": "Xft.dpi:\t120.5\nXft.hintstyle:\thintfull\n",
    "xresources": "XTerm*faceName: Monospace\nXTerm*faceSize: 11\n*background: #1d1f21\n"
                  "Xft.dpi: 144\nURxvt.font: xft:Monospace:size=10\n",
    "none": "Xcursor.size:\t24\n",
}

# Hostile blobs, written from the format: each breaks one bound.
HOSTILE = {
    "huge_count": lambda big: header(big, 0xFFFFFFFF) + integer(big, "Net/DoubleClickTime", 300),
    "name_past_end": lambda big: header(big, 1) + bytes([0, 0]) + card(big, 60000, 2) + b"Net/",
    "string_past_end": lambda big: header(big, 2) + setting(big, 1, "Gtk/FontName", 0) +
                                   card(big, 0xFFFFFFF0, 4) + integer(big, "Net/DoubleClickTime", 9),
    "cut_value": lambda big: (header(big, 1) + integer(big, "Net/DoubleClickTime", 700))[:-2],
    "unknown_type": lambda big: header(big, 2) + setting(big, 7, "X", 0) +
                                integer(big, "Net/DoubleClickTime", 500),
    "absurd_time": lambda big: header(big, 1) + integer(big, "Net/DoubleClickTime", -5),
}


def card(big, value, size):
    return value.to_bytes(size, "big" if big else "little")


def padded(text):
    return text + b"\0" * (-len(text) % 4)


def header(big, count, serial=0):
    return bytes([1 if big else 0, 0, 0, 0]) + card(big, serial, 4) + card(big, count, 4)


def setting(big, kind, name, serial):
    name = name.encode()
    return bytes([kind, 0]) + card(big, len(name), 2) + padded(name) + card(big, serial, 4)


def integer(big, name, value):
    return setting(big, 0, name, 0) + card(big, value & 0xFFFFFFFF, 4)


def parse(blob):
    """The settings of a little-endian blob: (type, name, serial, raw value)."""
    serial, count = struct.unpack_from("<II", blob, 4)
    at, settings = 12, []
    for _ in range(count):
        kind, length = blob[at], struct.unpack_from("<H", blob, at + 2)[0]
        name = blob[at + 4:at + 4 + length]
        at += 4 + len(padded(name))
        change = struct.unpack_from("<I", blob, at)[0]
        at += 4
        if kind == 0:
            value, at = blob[at:at + 4], at + 4
        elif kind == 1:
            size = struct.unpack_from("<I", blob, at)[0]
            value, at = blob[at + 4:at + 4 + size], at + 4 + len(padded(blob[at + 4:at + 4 + size]))
        else:
            value, at = blob[at:at + 8], at + 8
        settings.append((kind, name, change, value))
    assert at == len(blob), "a captured blob holds nothing past its settings"
    return serial, settings


def write(big, serial, settings):
    out = header(big, len(settings), serial)
    for kind, name, change, value in settings:
        out += setting(big, kind, name.decode(), change)
        if kind == 0:
            out += card(big, int.from_bytes(value, "little"), 4)
        elif kind == 1:
            out += card(big, len(value), 4) + padded(value)
        else:  # four 16-bit channels
            out += b"".join(card(big, int.from_bytes(value[i:i + 2], "little"), 2)
                            for i in range(0, 8, 2))
    return out


class Display:
    """A private Xvfb and libX11 on it, for reading properties back."""

    def __init__(self):
        read, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                        "-screen", "0", "640x480x24"], pass_fds=[write_end],
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read) as f:
            self.name = ":" + f.readline().strip()
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XGetSelectionOwner.restype = ctypes.c_ulong
        self.x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(self.name.encode())
        assert self.display, "the private X server opened"

    def close(self):
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay(self.display)
        self.server.terminate()
        self.server.wait()

    def atom(self, name):
        return self.x.XInternAtom(self.display, name.encode(), 0)

    def owner(self):
        return self.x.XGetSelectionOwner(self.display, self.atom("_XSETTINGS_S0"))

    def property(self, window, name):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        self.x.XGetWindowProperty(self.display, window, self.atom(name), 0, 1 << 18, 0, 0,
                                  ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                  ctypes.byref(after), ctypes.byref(data))
        if not data.value:
            return None
        value = ctypes.string_at(data.value, count.value)
        self.x.XFree(data)
        return value


def serve(display, config_text):
    """The blob xsettingsd publishes for a configuration."""
    with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as f:
        f.write(config_text)
    env = dict(os.environ, DISPLAY=display.name)
    daemon = subprocess.Popen(["xsettingsd", "-c", f.name, "-s", "0"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for _ in range(100):
            owner = display.owner()
            if owner:
                blob = display.property(owner, "_XSETTINGS_SETTINGS")
                if blob:
                    return blob
            if daemon.poll() is not None:
                sys.exit("xsettingsd refused the configuration: " + daemon.stderr.read().decode())
            time.sleep(0.05)
        sys.exit("xsettingsd published nothing")
    finally:
        daemon.terminate()
        daemon.wait()
        os.unlink(f.name)
        # The selection goes with its owner; the next daemon takes it afresh.
        for _ in range(100):
            if not display.owner():
                break
            time.sleep(0.05)


def load_resources(display, text):
    env = dict(os.environ, DISPLAY=display.name)
    subprocess.run(["xrdb", "-nocpp", "-load", "-"], input=text.encode(), env=env, check=True)
    return display.property(display.x.XDefaultRootWindow(display.display), "RESOURCE_MANAGER")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    directory = os.path.join(here, "seeds", "desktop_settings_fuzz")
    os.makedirs(directory, exist_ok=True)
    for old in os.listdir(directory):
        os.remove(os.path.join(directory, old))
    seeds = {}
    display = Display()
    try:
        for name, config in DESKTOPS.items():
            blob = serve(display, config)
            serial, settings = parse(blob)
            assert write(False, serial, settings) == blob, "the writer gives back " + name
            seeds["xsettings_" + name] = blob
            seeds["xsettings_" + name + "_big_endian"] = write(True, serial, settings)
        for name, text in RESOURCES.items():
            seeds["resources_" + name] = load_resources(display, text)
    finally:
        display.close()
    for name, make in HOSTILE.items():
        seeds["xsettings_" + name] = make(False)
        seeds["xsettings_" + name + "_big_endian"] = make(True)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    print(f"{len(seeds)} seeds in {directory}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
