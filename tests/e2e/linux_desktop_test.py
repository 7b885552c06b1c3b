#!/usr/bin/env python3
"""The real Linux widget on desktops of its own: window managers, resolutions
and desktop settings.

Usage: linux_desktop_test.py PATH_TO_SORAMI [CASE...]

Each case starts a private Xvfb display (at the resolution it needs), a window
manager on it (openbox or i3), and where it needs them the desktop's settings
(xrdb's Xft.dpi, xsettingsd's Net/DoubleClickTime); or a headless sway, whose
Xwayland serves the widget. The widget runs there against the test's own
PulseAudio (sink "speakers", from private_env) with its settings in a fresh
XDG_CONFIG_HOME.
Checks are by the window's place and pixels on the screen, the manager's tree,
the sink and the settings file. Cases: place, doubleclick, scale, unsaved,
workspace, menu, fatal, drag, about, tiling (all by default).

Exits 77 (skipped) when a tool or the sound server is missing, unless
SORAMI_E2E_REQUIRED is set (as ./test sets it): then that is a failure.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import e2e_env
import linux_widget as lw
import private_env
from linux_widget import SINK, Failure, muted, out, reset_sink, volume_percent, wait_for

FACE = 32
PANEL = (198, 199, 198)
TOOLS = ("Xvfb", "openbox", "i3", "i3-msg", "xrdb", "xsettingsd", "xdotool", "xwininfo", "import",
         "pactl", "xlogo", "sway", "swaymsg", "Xwayland", "grim", "xhost", "setpriv")
MARKER = "sorami-test-marker"
# Put on a window by a manager's command, to show what its criteria select.
SELECTED = "sorami-test-selected"


class Desktop(private_env.Display):
    """A private X display with a window manager and, if asked, desktop settings."""

    def __init__(self, workdir, wm, dpi=None, xft_dpi=None, double_click_ms=None):
        try:
            super().__init__(workdir, wm=wm, dpi=dpi)
        except private_env.StartFailure as failure:
            raise Failure(str(failure))
        try:
            if xft_dpi:
                subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {xft_dpi}\n", text=True,
                               check=True, env=self.env)
            if double_click_ms:
                config = os.path.join(workdir, "xsettingsd.conf")
                with open(config, "w") as f:
                    f.write(f"Net/DoubleClickTime {double_click_ms}\n")
                _, log = self.start("xsettingsd", ["xsettingsd", "-c", config], self.env)
                wait_for("xsettingsd to own the settings",
                         lambda: "Took ownership" in open(log).read())
        except BaseException:
            self.stop()
            raise

    def run(self, *args):
        return out(*args, env=self.env)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, env=self.env)

    def grab(self, x, y, width, height):
        return subprocess.run(["import", "-silent", "-window", "root", "-crop",
                               f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                              check=True, capture_output=True, env=self.env).stdout

    def msg(self, *args):
        """i3's answer to a command or a -t query, also when it says the command failed."""
        return json.loads(subprocess.run(["i3-msg", *args], capture_output=True, text=True,
                                         env=self.env).stdout)


class SwayDesktop(private_env.Sway):
    """A headless sway; its Xwayland is the display that X clients get."""

    def __init__(self, workdir, config):
        try:
            super().__init__(workdir, config)
        except private_env.StartFailure as failure:
            raise Failure(str(failure))

    def run(self, *args):
        return out(*args, env=self.env)

    def grab(self, *box):
        try:
            return super().grab(*box)
        except private_env.StartFailure as failure:
            raise Failure(str(failure))

    def msg(self, *args):
        try:
            return super().msg(*args)
        except private_env.StartFailure as failure:
            raise Failure(str(failure))


class Widget:
    def __init__(self, exe, desktop, config, log_dir=None):
        self.desktop = desktop
        self.log = open(os.path.join(log_dir or config, "sorami.log"), "w+")
        env = dict(desktop.env, XDG_CONFIG_HOME=config)
        self.proc = subprocess.Popen([exe], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.window = wait_for("the widget window", self._find_window)
        except Failure as failure:
            seen = {w: self.desktop.run("xwininfo", "-id", w).count("IsViewable")
                    for w in search(desktop, "--class", "sorami")}
            said = self.output()
            self.kill()
            raise Failure(f"{failure}; windows of class sorami (viewable 1, else 0): {seen}; "
                          f"sorami still ran and said: {said!r}")

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"sorami ended at once with {self.proc.returncode}: {self.output()}")
        found = self.windows()
        return found[0] if found else None

    def windows(self):
        """Its shown windows: by its process, so no other widget on the display counts."""
        return search(self.desktop, "--all", "--onlyvisible", "--pid", self.proc.pid, "--class",
                      "sorami")

    def output(self):
        self.log.seek(0)
        return self.log.read().strip()

    def geometry(self):
        shell = self.desktop.run("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def settled(self, side):
        """The geometry once the window has its size and stays put."""
        def probe():
            first = self.geometry()
            time.sleep(0.3)
            return first if first == self.geometry() and first[2:] == (side, side) else None
        return wait_for(f"a {side}x{side} window that stays put", probe)

    def pixels(self, side, where=None):
        """The picture on the screen at its place, or at `where` (left, top)."""
        x, y = where or self.geometry()[:2]
        raw = self.desktop.grab(x, y, side, side)
        if len(raw) != side * side * 3:
            raise Failure(f"screen grab gave {len(raw)} bytes")
        return [[tuple(raw[(r * side + c) * 3:(r * side + c) * 3 + 3]) for c in range(side)]
                for r in range(side)]

    def at(self, x, y):
        """Moves the pointer to a device pixel of the widget."""
        left, top, _, _ = self.geometry()
        self.desktop.xdotool("mousemove", left + x, top + y)

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self):
        try:
            return self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("sorami did not end")

    def close(self):
        """Ends it the way a session ends it, which saves the settings."""
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            if self.wait_exit() != 0:
                raise Failure(f"SIGTERM ended it with {self.proc.returncode}: {self.output()}")

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def read_ini(config):
    return lw.read_ini(os.path.join(config, "sorami.ini"))


def write_ini(config, x, y):
    with open(os.path.join(config, "sorami.ini"), "w") as f:
        f.write(f"[Data]\nX={x}\nY={y}\nBARSIZE=Large\nVOLSTART=OFF\n")


def case_place(exe, workdir):
    """The place written at exit is the one the next start restores, under each manager."""
    for wm in ("openbox", "i3"):
        wmdir = os.path.join(workdir, wm)
        os.makedirs(wmdir)
        desktop = Desktop(wmdir, wm)
        try:
            config = tempfile.mkdtemp(dir=workdir, prefix=f"{wm}-config-")
            places = []
            for start in range(4):
                widget = Widget(exe, desktop, config)
                try:
                    x, y, _, _ = widget.settled(FACE)
                    if start == 0 and (x, y) != ((1024 - FACE) // 2, (768 - FACE) // 2):
                        raise Failure(f"{wm}: first start at {x},{y}, not centred")
                    widget.close()
                finally:
                    widget.kill()
                ini = read_ini(config)
                places.append(((x, y), (ini["X"], ini["Y"])))
            if len(set(places)) != 1:
                raise Failure(f"{wm}: the place moves from start to start: {places}")
            (x, y), keys = places[0]
            if keys != (str(x * 15), str(y * 15)):
                raise Failure(f"{wm}: at {x},{y} the file holds {keys}")
        finally:
            desktop.stop()


def case_doubleclick(exe, workdir):
    """Double-clicks follow the desktop's time, 400 ms without one."""
    desktop = Desktop(workdir, "openbox")
    config = tempfile.mkdtemp(dir=workdir, prefix="dblclick-config-")
    try:
        reset_sink()
        widget = Widget(exe, desktop, config)
        try:
            widget.settled(FACE)
            # Two clicks on the mute box 600 ms apart: two clicks, mute then unmute.
            widget.at(25, 15)
            desktop.xdotool("click", "1")
            wait_for("the first click to mute", muted)
            time.sleep(0.6)
            desktop.xdotool("click", "1")
            wait_for("the second click to unmute", lambda: not muted())
            # Two background clicks 600 ms apart are no double-click.
            widget.at(15, 2)
            desktop.xdotool("click", "--repeat", "2", "--delay", "600", "1")
            time.sleep(1.5)
            if not widget.running():
                raise Failure("background clicks 600 ms apart ended the widget")
            # A real double-click still ends it.
            desktop.xdotool("click", "--repeat", "2", "--delay", "100", "1")
            if widget.wait_exit() != 0:
                raise Failure(f"the double-click exit failed: {widget.output()}")
        finally:
            widget.kill()
    finally:
        desktop.stop()

    desktop = Desktop(workdir, "openbox", double_click_ms=1000)
    try:
        widget = Widget(exe, desktop, config)
        try:
            widget.settled(FACE)
            widget.at(15, 2)
            desktop.xdotool("click", "--repeat", "2", "--delay", "600", "1")
            if widget.wait_exit() != 0:
                raise Failure(f"the 1000 ms double-click exit failed: {widget.output()}")
        finally:
            widget.kill()
    finally:
        desktop.stop()


def case_unsaved(exe, workdir):
    """Settings that cannot be saved: said once on standard error, nothing replaced."""
    desktop = Desktop(workdir, "openbox")
    try:
        # A file the user made read-only, in a writable directory.
        config = tempfile.mkdtemp(dir=workdir, prefix="readonly-config-")
        write_ini(config, 1500, 1500)
        path = os.path.join(config, "sorami.ini")
        before = open(path).read()
        os.chmod(path, 0o444)
        # A directory that cannot be made, even by root: its parent is a file.
        plain = os.path.join(workdir, "plain")
        with open(plain, "w") as f:
            f.write("not a directory\n")
        for what, home, reason, ini in (("read-only file", config, "read-only", path),
                                        ("unmakeable directory", plain, "Not a directory",
                                         os.path.join(plain, "sorami.ini"))):
            widget = Widget(exe, desktop, home, log_dir=workdir)
            try:
                widget.settled(FACE)
                widget.close()
                lines = widget.output().splitlines()
            finally:
                widget.kill()
            said = [line for line in lines if ini in line]
            if len(said) != 1 or reason not in said[0]:
                raise Failure(f"{what}: expected one line naming {ini} and {reason!r}: {lines}")
        if open(path).read() != before or os.stat(path).st_mode & 0o777 != 0o444:
            raise Failure("the read-only settings file was changed")
        if open(plain).read() != "not a directory\n":
            raise Failure("the file in the way of the directory was changed")
    finally:
        desktop.stop()


def level_percent(level):
    return level * 5


def case_scale(exe, workdir):
    """At 96, 144 and 192 dpi: size, pixels, wheel, drag, mute box and the twips."""
    reference = None
    for dpi in (96, 144, 192):
        scale = 1 if dpi < 144 else 2
        side = FACE * scale
        twips_per_pixel = 1440 / dpi
        # 1500 twips: 100 px at 96 dpi, 150 at 144, 200 at 192.
        known = round(1500 / twips_per_pixel)
        desktop = Desktop(workdir, "openbox", dpi=dpi, xft_dpi=None if dpi == 96 else dpi)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"dpi{dpi}-config-")
        try:
            reset_sink()
            write_ini(config, 1500, 1500)
            widget = Widget(exe, desktop, config)
            try:
                x, y, _, _ = widget.settled(side)
                if (x, y) != (known, known):
                    raise Failure(f"{dpi} dpi: X=Y=1500 restored at {x},{y}, not {known},{known}")
                frame = wait_for("the panel to show", lambda: (f := widget.pixels(side)) and sum(
                    row.count(PANEL) for row in f) > 200 * scale * scale and f)
                wait_for("the knob at level 10", lambda: widget.pixels(side)[14 * scale][2 * scale]
                         in {(132, 134, 132), (128, 128, 128)})
                frame = widget.pixels(side)
                face = [[frame[r * scale][c * scale] for c in range(FACE)] for r in range(FACE)]
                blocks = all(frame[r][c] == face[r // scale][c // scale]
                             for r in range(side) for c in range(side))
                if not blocks:
                    raise Failure(f"{dpi} dpi: the picture is not made of {scale}x{scale} blocks")
                if reference is None:
                    reference = face
                elif face != reference:
                    raise Failure(f"{dpi} dpi: the scaled picture differs from the 1x one")

                # One wheel notch: one level, at any scale.
                widget.at(15 * scale, 2 * scale)
                desktop.xdotool("click", "4")
                wait_for(f"{dpi} dpi: the wheel to raise level 11",
                         lambda: volume_percent() == level_percent(11))
                # The large knob is at top 13 now; drag it by device pixels:
                # one level per face pixel, that is per `scale` device pixels.
                widget.at(10 * scale, 15 * scale)
                desktop.xdotool("mousedown", "1")
                for _ in range(3 * scale):
                    desktop.xdotool("mousemove_relative", "--", "0", "1")
                    time.sleep(0.03)
                desktop.xdotool("mouseup", "1")
                try:
                    wait_for(f"{dpi} dpi: a drag of {3 * scale} device pixels to set level 8",
                             lambda: volume_percent() == level_percent(8))
                except Failure as failure:
                    raise Failure(f"{failure}; the sink is at {volume_percent()}%")
                # The mute box, by its middle at this scale.
                widget.at(25 * scale, 16 * scale)
                desktop.xdotool("click", "1")
                wait_for(f"{dpi} dpi: the mute box to mute", muted)
                widget.close()
            finally:
                widget.kill()
            ini = read_ini(config)
            if (ini["X"], ini["Y"]) != ("1500", "1500"):
                raise Failure(f"{dpi} dpi: the widget at {known},{known} wrote "
                              f"X={ini['X']} Y={ini['Y']}, not 1500")
        finally:
            desktop.stop()


def map_state(desktop, window):
    info = desktop.run("xwininfo", "-id", window)
    return next(line.split(":", 1)[1].strip() for line in info.splitlines()
                if "Map State" in line)


def case_workspace(exe, workdir):
    """The widget stays mapped and drawn when the user switches workspace, and back."""
    # openbox numbers its desktops (two are enough); i3 makes a workspace by its name.
    # (xdotool's set_desktop is the request wmctrl -s makes; i3-msg returns once i3 has switched.)
    switches = {"openbox": (["xdotool", "set_desktop", "1"], ["xdotool", "set_desktop", "0"]),
                "i3": (["i3-msg", "workspace", "2"], ["i3-msg", "workspace", "1"])}
    for wm, (away, back) in switches.items():
        wmdir = os.path.join(workdir, f"workspace-{wm}")
        os.makedirs(wmdir)
        desktop = Desktop(wmdir, wm)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"workspace-{wm}-config-")
        try:
            if wm == "openbox":
                desktop.xdotool("set_num_desktops", "2")
            reset_sink()
            write_ini(config, 1500, 1500)
            # An ordinary window on the first workspace, away from the widget: the manager
            # hides it as it switches away and shows it as it switches back, so once it has,
            # the manager is done with the switch and the widget's state is its last word.
            marker = subprocess.Popen(["xlogo", "-geometry", "60x60+600+500", "-name",
                                       MARKER], env=desktop.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            widget = None
            try:
                def shown_marker():
                    if marker.poll() is not None:
                        raise Failure(f"the marker window's xlogo ended with {marker.returncode}")
                    return next(iter(search(desktop, "--onlyvisible", "--classname", MARKER)),
                                None)
                mark = wait_for("the marker window", shown_marker)
                widget = Widget(exe, desktop, config)
                widget.settled(FACE)
                shown = wait_for("the panel to show", lambda: (f := widget.pixels(FACE)) and sum(
                    row.count(PANEL) for row in f) > 200 and f)
                for command, where, marked in ((away, "on the other workspace", False),
                                               (back, "back again", True)):
                    desktop.run(*command)
                    wait_for(f"{wm} to switch {where}",
                             lambda: (map_state(desktop, mark) == "IsViewable") == marked)
                    if map_state(desktop, widget.window) != "IsViewable":
                        raise Failure(f"{wm}: the widget is not mapped {where}")
                    if widget.pixels(FACE) != shown:
                        raise Failure(f"{wm}: the widget does not show {where}")
                widget.close()
            finally:
                if widget:
                    widget.kill()
                marker.kill()
                marker.wait()
        finally:
            desktop.stop()


def search(desktop, *criteria):
    """The windows xdotool finds, none when nothing matches (its exit 1 with nothing said);
    anything else it says (no display, a bad option) is a failure."""
    def walk():
        found = subprocess.run(["xdotool", "search", *map(str, criteria)], capture_output=True,
                               text=True, env=desktop.env)
        # A window that went away while xdotool walked the tree ends its walk: walk again.
        return None if "BadWindow" in found.stderr else found
    found = wait_for("a window search that no closing window cuts short", walk)
    if found.returncode not in (0, 1) or found.stderr.strip():
        raise Failure(f"xdotool search {' '.join(map(str, criteria))}: exit {found.returncode}: "
                      f"{found.stderr.strip()}")
    return found.stdout.split()


def shown_windows(desktop):
    return set(search(desktop, "--onlyvisible", "--name", ""))


def window_box(desktop, window):
    """Left, top, width and height on the screen, and whether it is override-redirect."""
    info = dict(line.strip().split(":", 1) for line in desktop.run(
        "xwininfo", "-id", window).splitlines() if ":" in line)
    box = tuple(int(info[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                           "Width", "Height"))
    return box, info.get("Override Redirect State", "").strip() == "yes"


def shown_menu(desktop, before):
    """The menu window shown since `before`: the toolkit's menus are override-redirect."""
    for window in shown_windows(desktop) - before:
        box, override = window_box(desktop, window)
        if override and box[2] > 1:
            return box
    return None


def shown_tip(desktop):
    """The hover tip's box (an override-redirect window of the class Tooltip), if it shows."""
    found = search(desktop, "--onlyvisible", "--class", "^Tooltip$")
    return window_box(desktop, found[0])[0] if found else None


def case_menu(exe, workdir):
    """The context menu and the hover tip grow with the widget's scale; the menu opens
    at the pointer, the tip beside the widget at a scaled gap."""
    sizes = {}
    tips = {}
    for dpi in (96, 144, 192, 288):
        scale = 1 if dpi < 144 else 2 if dpi < 240 else 3
        desktop = Desktop(workdir, "openbox", dpi=dpi, xft_dpi=None if dpi == 96 else dpi)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"menu{dpi}-config-")
        try:
            write_ini(config, 1500, 1500)
            widget = Widget(exe, desktop, config)
            try:
                x, y, _, _ = widget.settled(FACE * scale)
                pointer = (x + 15 * scale, y + 2 * scale)
                widget.at(15 * scale, 2 * scale)
                tip = wait_for(f"{dpi} dpi: the hover tip", lambda: shown_tip(desktop))
                if tip[:2] != (x + (FACE + 4) * scale, y):
                    raise Failure(f"{dpi} dpi: the tip at {tip[:2]}, not {4 * scale} pixels "
                                  f"right of the widget at {x},{y}")
                tips[dpi] = (scale, tip[2], tip[3])
                before = shown_windows(desktop)  # the press below takes the tip away
                desktop.xdotool("click", "3")
                menu = lambda: shown_menu(desktop, before)
                left, top, width, height = wait_for(f"{dpi} dpi: the menu", menu)
                if (left, top) != pointer:
                    raise Failure(f"{dpi} dpi: the menu opens at {left},{top}, "
                                  f"not at the pointer {pointer[0]},{pointer[1]}")
                sizes[dpi] = (scale, width, height)
                desktop.xdotool("key", "Escape")
                wait_for(f"{dpi} dpi: Escape to close the menu", lambda: menu() is None)
                widget.close()
            finally:
                widget.kill()
        finally:
            desktop.stop()
    _, width, height = sizes[96]
    for dpi, (scale, w, h) in sizes.items():
        # Text, rows and check boxes grow by the scale; the toolkit's frame does not.
        if not (0.9 * scale * width <= w <= scale * width and
                0.9 * scale * height <= h <= scale * height):
            raise Failure(f"{dpi} dpi: the menu is {w}x{h}, not about {scale} times "
                          f"the {width}x{height} of 96 dpi")
    _, width, height = tips[96]
    for dpi, (scale, w, h) in tips.items():
        # The face's text is hinted at each size: about the scale, never much less or more.
        if not (0.85 * scale * width <= w <= 1.15 * scale * width and
                0.85 * scale * height <= h <= 1.15 * scale * height):
            raise Failure(f"{dpi} dpi: the tip is {w}x{h}, not about {scale} times "
                          f"the {width}x{height} of 96 dpi")


def case_fatal(exe, workdir):
    """The fatal box at the widget's scale: no mixer to open, the box, Enter ends it with 1."""
    # ALSA with an empty configuration has no default device, and no sound server answers.
    empty = os.path.join(workdir, "empty-alsa.conf")
    open(empty, "w").close()
    sizes = {}
    for dpi in (96, 192):
        scale = 1 if dpi < 144 else 2
        desktop = Desktop(workdir, "openbox", dpi=dpi, xft_dpi=None if dpi == 96 else dpi)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"fatal{dpi}-config-")
        env = dict(desktop.env, XDG_CONFIG_HOME=config, ALSA_CONFIG_PATH=empty,
                   PULSE_SERVER=f"unix:{os.path.join(workdir, 'no-server')}")
        proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            def box():
                if proc.poll() is not None:
                    raise Failure(f"{dpi} dpi: sorami ended with {proc.returncode} before its box")
                # The box by its class: xdotool does not match its Japanese title.
                found = search(desktop, "--all", "--onlyvisible", "--pid", proc.pid, "--class",
                               "sorami")
                return found[0] if found else None
            window = wait_for(f"{dpi} dpi: the fatal box", box)
            (_, _, width, height), _ = window_box(desktop, window)
            sizes[dpi] = (scale, width, height)
            # The box takes the keyboard, so Enter presses its OK.
            wait_for(f"{dpi} dpi: the fatal box to take the keyboard", lambda: subprocess.run(
                ["xdotool", "getwindowfocus"], capture_output=True, text=True,
                env=desktop.env).stdout.strip() == window)
            desktop.xdotool("key", "Return")
            try:
                code = proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise Failure(f"{dpi} dpi: Enter did not close the fatal box")
            if code != 1:
                raise Failure(f"{dpi} dpi: the fatal box ended the widget with {code}, not 1")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            desktop.stop()
    _, width, height = sizes[96]
    scale, w, h = sizes[192]
    if (w, h) != (scale * width, scale * height):
        raise Failure(f"at 192 dpi the fatal box is {w}x{h}, not twice the {width}x{height} "
                      "of 96 dpi")


def case_drag(exe, workdir):
    """Under each manager a background drag moves the widget by the pointer's way, a click
    does not move it, and a double-click after both still ends it, saving the new place."""
    for wm in ("openbox", "i3"):
        wmdir = os.path.join(workdir, f"drag-{wm}")
        os.makedirs(wmdir)
        desktop = Desktop(wmdir, wm)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"drag-{wm}-config-")
        try:
            write_ini(config, 1500, 1500)
            widget = Widget(exe, desktop, config)
            try:
                x, y, _, _ = widget.settled(FACE)
                widget.at(15, 2)
                desktop.xdotool("mousedown", "1")
                for _ in range(4):
                    desktop.xdotool("mousemove_relative", "--", "10", "8")
                    time.sleep(0.05)
                desktop.xdotool("mouseup", "1")
                moved = (x + 40, y + 32)
                wait_for(f"{wm}: the widget to follow the pointer to {moved}",
                         lambda: widget.geometry()[:2] == moved)
                widget.at(15, 2)
                desktop.xdotool("click", "1")
                time.sleep(0.5)  # a move would show by now
                if widget.geometry()[:2] != moved:
                    raise Failure(f"{wm}: a click moved the widget to {widget.geometry()[:2]}")
                time.sleep(0.5)  # no double-click with the click before
                desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
                if widget.wait_exit() != 0:
                    raise Failure(f"{wm}: the double-click exit failed: {widget.output()}")
            finally:
                widget.kill()
            ini = read_ini(config)
            if (ini["X"], ini["Y"]) != (str(moved[0] * 15), str(moved[1] * 15)):
                raise Failure(f"{wm}: left at {moved}, the file holds X={ini['X']} Y={ini['Y']}")
        finally:
            desktop.stop()


def case_about(exe, workdir):
    """The about box at the widget's scale: its size, and its etched rule drawn at that scale."""
    sizes = {}
    for dpi in (96, 192):
        scale = 1 if dpi < 144 else 2
        desktop = Desktop(workdir, "openbox", dpi=dpi, xft_dpi=None if dpi == 96 else dpi)
        config = tempfile.mkdtemp(dir=workdir, prefix=f"about{dpi}-config-")
        try:
            write_ini(config, 1500, 1500)
            widget = Widget(exe, desktop, config)
            try:
                widget.settled(FACE * scale)
                before = shown_windows(desktop)
                # The glyph's menu; its eighth item is the about box.
                widget.at(25 * scale, 25 * scale)
                desktop.xdotool("click", "3")
                wait_for(f"{dpi} dpi: the menu", lambda: shown_menu(desktop, before))
                for key in ["Down"] * 8 + ["Return"]:
                    desktop.xdotool("key", key)

                def about():
                    return next((w for w in widget.windows() if w != widget.window), None)
                window = wait_for(f"{dpi} dpi: the about box", about)
                (left, top, width, height), _ = wait_for(
                    f"{dpi} dpi: the about box on the screen",
                    lambda: (b := window_box(desktop, window)) and b[0][2] > 1 and b)
                sizes[dpi] = (scale, width, height)
                raw = wait_for(f"{dpi} dpi: the about box drawn", lambda: (r := subprocess.run(
                    ["import", "-silent", "-window", "root", "-crop",
                     f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "rgb:-"],
                    capture_output=True, env=desktop.env).stdout) and
                    r[(58 * scale * width + width // 2) * 3:][:3] == b"\xff\xff\xff" and r)
                # The rule: a white row over a dark two-pixel one, each row `scale` pixels.
                rows = {row: set(raw[(row * width + c) * 3:(row * width + c) * 3 + 3]
                                 for c in range(0, width, 7))
                        for row in range(58 * scale, 61 * scale)}
                for row, colours in rows.items():
                    want = b"\xff\xff\xff" if row < 59 * scale else bytes((128, 128, 128))
                    if colours != {want}:
                        raise Failure(f"{dpi} dpi: row {row} of the about box is not the rule")
                desktop.xdotool("key", "Return")
                wait_for(f"{dpi} dpi: Enter to close the about box", lambda: about() is None)
                widget.close()
            finally:
                widget.kill()
        finally:
            desktop.stop()
    _, width, height = sizes[96]
    scale, w, h = sizes[192]
    if (w, h) != (scale * width, scale * height):
        raise Failure(f"at 192 dpi the about box is {w}x{h}, not twice the {width}x{height} "
                      "of 96 dpi")


def tree_node(tree, window):
    """The node of an X window in an i3 or sway tree."""
    if tree.get("window") == int(window):
        return tree
    for child in tree.get("nodes", []) + tree.get("floating_nodes", []):
        if found := tree_node(child, window):
            return found
    return None


def drawn(widget, where=None):
    """The widget's picture once its panel and its knob at level 10 show."""
    def probe():
        frame = widget.pixels(FACE, where)
        return (sum(row.count(PANEL) for row in frame) > 200 and
                frame[14][2] in {(132, 134, 132), (128, 128, 128)} and frame)
    return wait_for("the panel and the knob at level 10", probe)


def case_tiling(exe, workdir):
    """The README's lines for sway and i3, as they stand: they select the widget, which is
    32x32, floating and sticky there and drawn as under openbox. Both managers float it
    for its window type, and i3 makes it sticky because it asks; sway keeps a window
    sticky only by a rule."""
    lines = private_env.tiling_wm_lines()
    rule = next(line for line in lines.splitlines() if line.startswith("for_window"))
    criteria = rule[len("for_window "):rule.index("]") + 1]
    config = tempfile.mkdtemp(dir=workdir, prefix="tiling-config-")
    reset_sink()
    write_ini(config, 1500, 1500)
    desktop = Desktop(workdir, "openbox")
    try:
        widget = Widget(exe, desktop, config)
        try:
            widget.settled(FACE)
            reference = drawn(widget)
            widget.close()
        finally:
            widget.kill()
    finally:
        desktop.stop()

    for wm in ("i3", "sway"):
        wmdir = os.path.join(workdir, f"tiling-{wm}")
        os.makedirs(wmdir)
        # i3's configuration is the README's lines already (private_env).
        desktop = Desktop(wmdir, "i3") if wm == "i3" else SwayDesktop(wmdir, lines)
        try:
            widget = Widget(exe, desktop, config)
            try:
                def shown():
                    node = tree_node(desktop.msg("-t", "get_tree"), widget.window)
                    box = node and node["window_rect"]
                    return box and (box["width"], box["height"]) == (FACE, FACE) and node
                try:
                    node = wait_for(f"{wm}: a {FACE}x{FACE} window in its tree", shown)
                except Failure as failure:
                    node = tree_node(desktop.msg("-t", "get_tree"), widget.window)
                    raise Failure(f"{failure}; the widget's node: {node}")
                floating = (node["floating"] in ("auto_on", "user_on") if wm == "i3"
                            else node["type"] == "floating_con")
                if not floating or node["sticky"] is not True:
                    raise Failure(f"{wm}: the widget is not floating and sticky: {node}")
                answer = desktop.msg(f"{criteria} mark --add {SELECTED}")
                node = tree_node(desktop.msg("-t", "get_tree"), widget.window)
                if SELECTED not in node.get("marks", []):
                    raise Failure(f"{wm}: {criteria} does not select the widget: {answer}")
                where = (node["rect"]["x"] + node["window_rect"]["x"],
                         node["rect"]["y"] + node["window_rect"]["y"])
                frame = drawn(widget, where)
                if frame != reference:
                    wrong = sum(a != b for row, ref in zip(frame, reference)
                                for a, b in zip(row, ref))
                    raise Failure(f"{wm}: {wrong} pixels differ from the picture under openbox")
                widget.close()
            finally:
                widget.kill()
        finally:
            desktop.stop()


CASES = {"place": case_place, "doubleclick": case_doubleclick, "scale": case_scale,
         "unsaved": case_unsaved, "workspace": case_workspace, "menu": case_menu,
         "fatal": case_fatal, "drag": case_drag,
         "about": case_about, "tiling": case_tiling}


def run(exe, *names):
    workdir = tempfile.mkdtemp(prefix="sorami-desktop-")
    try:
        for index, name in enumerate(names or CASES):
            if not e2e_env.in_shard(index):
                continue
            print(f"case {name}", flush=True)
            CASES[name](exe, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(SINK, TOOLS, display=False),
                        more="*", failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
