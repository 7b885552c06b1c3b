#!/usr/bin/env python3
"""The real Linux widget in an X display, against a real sound server.

Usage: linux_widget_test.py PATH_TO_SORAMI

Runs the widget with its settings in a fresh XDG_CONFIG_HOME, drives it with
xdotool and checks it by the pixels on the screen (ImageMagick's import), by
the sink's volume and mute (pactl) and by the settings file it leaves. Needs
DISPLAY (Xvfb without a window manager is fine) and a PulseAudio server with
the sink "speakers", as private_env.py provides; exits 77 (skipped) when
either, or one of the tools, is missing.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import e2e_env

SINK = "speakers"
SIZE = 32
PANEL = (198, 199, 198)
KNOB_LEFT_COLUMN = {(132, 134, 132), (128, 128, 128)}  # the large knob's left edge
KNOB_X = 2  # the large knob's left edge on the widget


class Failure(Exception):
    pass


def out(*args, env=None):
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout


def wait_for(what, probe, timeout=30.0):
    """Polls until probe() gives something true; generous, never a timing check."""
    value = e2e_env.poll_until(probe, timeout)
    if not value:
        raise Failure(f"gave up waiting for {what}")
    return value


def volume_percent():
    match = re.search(r"(\d+)%", out("pactl", "get-sink-volume", SINK))
    return int(match.group(1))


def muted():
    return "yes" in out("pactl", "get-sink-mute", SINK)


def reset_sink():
    """The sink every case starts from: the default, at 50 % and not muted."""
    out("pactl", "set-default-sink", SINK)
    out("pactl", "set-sink-volume", SINK, "50%")
    out("pactl", "set-sink-mute", SINK, "0")


class Widget:
    def __init__(self, exe, config):
        self.log = open(os.path.join(config, "sorami.log"), "w+")
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        self.proc = subprocess.Popen([exe], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.window = wait_for("the widget window", self._find_window)
        except Failure as failure:
            raise Failure(f"{failure}; sorami still runs and said: {self.output()!r}")

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"sorami ended at once with {self.proc.returncode}: {self.output()}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "sorami"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def output(self):
        self.log.seek(0)
        return self.log.read().strip()

    def geometry(self):
        shell = out("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def pixels(self):
        x, y, _, _ = self.geometry()
        raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                              f"{SIZE}x{SIZE}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        if len(raw) != SIZE * SIZE * 3:
            raise Failure(f"screen grab gave {len(raw)} bytes")
        return [[tuple(raw[(r * SIZE + c) * 3:(r * SIZE + c) * 3 + 3]) for c in range(SIZE)]
                for r in range(SIZE)]

    def knob_top(self):
        """The first row of the track where the large knob's left edge shows, or None."""
        frame = self.pixels()
        for row in range(4, 25):  # the panel's bevel has the same grey
            if frame[row][KNOB_X] in KNOB_LEFT_COLUMN:
                return row
        return None

    def at(self, x, y):
        """Moves the pointer to a point of the widget."""
        left, top, _, _ = self.geometry()
        subprocess.run(["xdotool", "mousemove", str(left + x), str(top + y)], check=True)

    def popups(self):
        """Its shown windows other than the widget itself: an open menu, the about box."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               capture_output=True, text=True).stdout.split()
        return [window for window in found if window != self.window]

    def menu(self, x, y, keys):
        """Opens the context menu at (x, y) and types keys into it once it shows:
        the menu holds the keyboard from before it is mapped."""
        self.at(x, y)
        subprocess.run(["xdotool", "click", "3"], check=True)
        wait_for("the context menu", self.popups)
        subprocess.run(["xdotool", "key", *keys], check=True)

    def terminate(self, context):
        """SIGTERM, which must end it with 0, as closing it does."""
        self.proc.send_signal(signal.SIGTERM)
        code = self.wait_exit()
        if code != 0:
            raise Failure(f"SIGTERM {context} ended it with {code}: {self.output()}")

    def wait_exit(self):
        try:
            # Generous: a sanitizer build writing a large file on a busy machine.
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("sorami did not end")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def read_ini(path):
    if not os.path.exists(path):
        raise Failure(f"no settings file at {path}")
    with open(path, encoding="latin-1") as f:
        return dict(line.strip().split("=", 1) for line in f if "=" in line)


def check_keys(ini, context):
    for key in ("X", "Y", "BARSIZE", "VOLMUTE_E", "ACTIVE_W"):
        if key not in ini:
            raise Failure(f"{context}: the settings file lacks {key}: {ini}")
    for key in ("X", "Y"):
        if not re.fullmatch(r"-?\d+(\.\d+)?", ini[key]):
            raise Failure(f"{context}: {key} is not a number: {ini[key]!r}")
    expected = {"BARSIZE": "Large", "VOLMUTE_E": "OFF", "ACTIVE_W": "OFF"}
    for key, value in expected.items():
        if ini[key] != value:
            raise Failure(f"{context}: {key} is {ini[key]!r}, expected {value!r}")


def level_knob_top(percent):
    # The sink's volume is linear in its raw units; a level is a twentieth.
    return 24 - percent // 5


def first_start(exe, config):
    """Centring, live level, wheel, middle button, mute, move and the double-click exit."""
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
    widget = Widget(exe, config)
    try:
        x, y, w, h = widget.geometry()
        screen_w, screen_h = map(int, out("xdotool", "getdisplaygeometry").split())
        if (w, h) != (SIZE, SIZE):
            raise Failure(f"the widget is {w}x{h}, not {SIZE}x{SIZE}")
        if abs(x - (screen_w - SIZE) // 2) > 1 or abs(y - (screen_h - SIZE) // 2) > 1:
            raise Failure(f"first start at {x},{y}: not centred on {screen_w}x{screen_h}")
        frame = wait_for("the panel to show", lambda: (f := widget.pixels())
                         and sum(row.count(PANEL) for row in f) > 200 and f)
        if frame[0][0] == (0, 0, 0) and frame[31][31] == (0, 0, 0):
            raise Failure("the widget's corners show the black root window")

        # The sink was at 50%: level 10. Another program sets 25%: level 5.
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        before = widget.pixels()
        out("pactl", "set-sink-volume", SINK, "25%")
        wait_for("the knob to follow the sink to level 5",
                 lambda: widget.knob_top() == level_knob_top(25))
        glyph = lambda f: [row[21:30] for row in f[21:29]]
        if glyph(widget.pixels()) == glyph(before):
            raise Failure("the level number did not change with the level")

        # Wheel away from the user: one level up, written to the sink.
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "4"], check=True)
        wait_for("the wheel to raise the sink to 30%", lambda: volume_percent() == 30)
        wait_for("the knob at level 6", lambda: widget.knob_top() == level_knob_top(30))

        # The middle button writes the shown level back: 32%, set elsewhere, is
        # still level 6 and snaps to its 30%.
        out("pactl", "set-sink-volume", SINK, "32%")
        wait_for("the sink at 32%", lambda: volume_percent() == 32)
        subprocess.run(["xdotool", "click", "2"], check=True)
        wait_for("the middle button to snap the sink to 30%", lambda: volume_percent() == 30)

        # The empty box mutes, and the ticked box shows.
        box = lambda f: [row[20:30] for row in f[11:21]]
        unticked = box(widget.pixels())
        widget.at(25, 15)
        subprocess.run(["xdotool", "click", "1"], check=True)
        wait_for("the mute box to mute the sink", muted)
        wait_for("the ticked box", lambda: box(widget.pixels()) != unticked)

        # Dragging the background moves the widget with the pointer.
        widget.at(15, 2)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        for _ in range(4):
            subprocess.run(["xdotool", "mousemove_relative", "--", "10", "-8"], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        moved = wait_for("the widget to follow the pointer",
                         lambda: (g := widget.geometry())[:2] == (x + 40, y - 32) and g)

        # A double-click on the background ends it and saves the settings.
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], check=True)
        code = widget.wait_exit()
        if code != 0:
            raise Failure(f"the double-click exit ended with {code}: {widget.output()}")
        return moved[:2]
    finally:
        widget.kill()


def second_start(exe, config, where):
    """The next start comes back where the widget was left; SIGTERM saves too."""
    widget = Widget(exe, config)
    try:
        x, y, _, _ = widget.geometry()
        if abs(x - where[0]) > 1 or abs(y - where[1]) > 1:
            raise Failure(f"second start at {x},{y}, left at {where[0]},{where[1]}")
        widget.terminate("on the second start")
    finally:
        widget.kill()


GLYPH = (25, 25)


def about_window():
    """The shown window of the widget's class that is not the widget: the about box.
    (FLTK puts the title's UTF-8 bytes into WM_NAME as Latin-1, so not by its name.)"""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "sorami"],
                           capture_output=True, text=True).stdout.split()
    for window in found:
        shown = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                               text=True)  # fails for a window that has just gone
        if shown.returncode == 0 and shown.stdout.split()[-1] != f"{SIZE}x{SIZE}":
            return window
    return None


def open_about_box(widget):
    """The about box, the sixth item of a glyph's menu, which leaves the poll running."""
    widget.menu(*GLYPH, ["Down"] * 6 + ["Return"])
    return wait_for("the about box", about_window)


def about_box(exe, config):
    """While the modal about box runs its own loop, the widget follows the sink;
    after it closes the widget's loop does; SIGTERM under it still saves."""
    out("pactl", "set-sink-mute", SINK, "0")
    out("pactl", "set-sink-volume", SINK, "50%")
    # Away from the centre, where the box shows.
    with open(os.path.join(config, "sorami.ini"), "w") as f:
        f.write("[Data]\nX=1500\nY=1500\nBARSIZE=Large\nVOLSTART=OFF\n")
    widget = Widget(exe, config)
    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        open_about_box(widget)
        out("pactl", "set-sink-volume", SINK, "25%")
        wait_for("the knob to follow the sink under the about box",
                 lambda: widget.knob_top() == level_knob_top(25))
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("Enter to close the about box", lambda: about_window() is None)
        out("pactl", "set-sink-volume", SINK, "40%")
        wait_for("the knob to follow the sink after the about box",
                 lambda: widget.knob_top() == level_knob_top(40))

        open_about_box(widget)
        widget.terminate("under the about box")
    finally:
        widget.kill()


def run(exe):
    reset_sink()
    config = tempfile.mkdtemp(prefix="sorami-e2e-")
    ini = os.path.join(config, "sorami.ini")
    try:
        where = first_start(exe, config)
        check_keys(read_ini(ini), "after the double-click exit")
        second_start(exe, config, where)
        check_keys(read_ini(ini), "after SIGTERM")
        shutil.rmtree(config)
        os.makedirs(config)
        about_box(exe, config)
        check_keys(read_ini(ini), "after SIGTERM under the about box")
    finally:
        shutil.rmtree(config, ignore_errors=True)


def main():
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(SINK), failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
