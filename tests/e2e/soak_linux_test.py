#!/usr/bin/env python3
"""A soak of the real Linux widget: random input against outside changes.

Usage: soak_linux_test.py PATH_TO_SORAMI [--seconds N] [--seed S] [--no-memory-bound]

For N seconds (60 by default) random wheel turns, knob drags, mute box clicks,
background and glyph presses and menu commands go to the widget (xdotool),
while another thread sets the sink's volume and mute every 200 ms (pactl).
Afterwards the widget must be alive, its resident memory no more than 1 MB
above its value after the first 10 s, and, once the input has stopped and a
poll has run, its face must show the sink's level and mute state; SIGTERM
must then end it with code 0. The seed is printed at the start, so a run can
be repeated. --no-memory-bound is for a sanitizer build, whose allocator holds
freed memory back on purpose. Needs what linux_widget_test.py needs; exits 77 without it.
"""

import argparse
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import e2e_env
import faces
import linux_widget as lw
from faces import BACKGROUND, GLYPH, MUTE_BOX, Failure as FaceFailure
from linux_widget import Failure

WARM_UP = 10.0
RSS_GROWTH_LIMIT_KB = 1024
# Presses on the background or a glyph further apart than the double-click
# time, which would end the widget.
BACKGROUND_GAP = 1.2
# Menu commands that neither exit nor open the about box; Escape picks none.
MENU_COMMANDS = {
    "keep the system's volume at start": ("Down", "Right", "Return"),
    "restore the present volume at start": ("Down", "Right", "Down", "Return"),
    "small knob": ("Down", "Down", "Right", "Return"),
    "large knob": ("Down", "Down", "Right", "Down", "Return"),
    "hover activation": ("Down", "Down", "Down", "Return"),
    "mute on exit": ("Down", "Down", "Down", "Down", "Return"),
    "no command": ("Escape",),
}


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS for the widget")


def knob(widget):
    """The knob's size and top as the face shows them, or None mid-redraw."""
    face = widget.pixels()
    for size, picture in faces.art.knobs.items():
        left = faces.art.knob_left(size)
        for top in range(4, 25):
            if faces.region(face, left, top, len(picture[0]), len(picture)) == picture:
                return size, top
    return None


def sink_state():
    return lw.volume_percent() // 5, lw.muted()


class OutsideChanges(threading.Thread):
    """Another program: sets the sink's volume and mute every 200 ms."""

    def __init__(self, rng):
        super().__init__(daemon=True)
        self.rng = rng
        self.stop = threading.Event()
        self.changes = 0
        self.error = None

    def run(self):
        try:
            while not self.stop.wait(0.2):
                lw.out("pactl", "set-sink-volume", lw.SINK, f"{self.rng.randrange(101)}%")
                lw.out("pactl", "set-sink-mute", lw.SINK, str(self.rng.randrange(2)))
                self.changes += 1
        except subprocess.CalledProcessError as error:
            self.error = error


class Soak:
    def __init__(self, widget, rng):
        self.widget = widget
        self.rng = rng
        self.last_background = 0.0
        self.counts = {}

    def background_free(self):
        return time.monotonic() - self.last_background >= BACKGROUND_GAP

    def step(self):
        actions = [self.wheel, self.drag, self.mute_box]
        if self.background_free():
            actions += [self.background_press, self.glyph_press, self.menu]
        action = self.rng.choice(actions)
        action()
        self.counts[action.__name__] = self.counts.get(action.__name__, 0) + 1

    def wheel(self):
        self.widget.at(*BACKGROUND)
        for _ in range(self.rng.randrange(1, 5)):
            xdotool("click", self.rng.choice((4, 5)))

    def drag(self):
        found = knob(self.widget)
        if found is None:
            return
        size, top = found
        self.widget.at(faces.art.knob_left(size) + 3, top + 1)
        xdotool("mousedown", 1)
        try:
            for _ in range(self.rng.randrange(1, 4)):
                xdotool("mousemove_relative", "--", 0, self.rng.randrange(-12, 13))
                time.sleep(0.03)
        finally:
            xdotool("mouseup", 1)

    def mute_box(self):
        self.widget.at(*MUTE_BOX)
        xdotool("click", 1)

    def background_press(self):
        # A press without a move: the move loop runs and ends at the release.
        self.widget.at(*BACKGROUND)
        xdotool("click", 1)
        self.last_background = time.monotonic()

    def glyph_press(self):
        self.widget.at(*GLYPH)
        xdotool("click", 1)
        self.last_background = time.monotonic()

    def menu(self):
        name, keys = self.rng.choice(sorted(MENU_COMMANDS.items()))
        self.widget.at(*BACKGROUND)
        xdotool("click", 3)
        self.last_background = time.monotonic()
        time.sleep(0.4)  # the popup takes the keyboard once it is shown
        for key in keys:
            xdotool("key", key)
            time.sleep(0.1)
        self.counts[name] = self.counts.get(name, 0) + 1


def expect_face_of_sink(widget):
    """Once a poll has run, the face shows the sink's level and mute box."""
    last = {}

    def agrees():
        level, muted = sink_state()
        found = knob(widget)
        size = found[0] if found else "large"
        last["want"] = (level, size, "ticked" if muted else "empty")
        return widget.pixels() == faces.art.face(*last["want"])

    lw.wait_for("the face to show the sink's level and mute state", agrees)


def soak(exe, seconds, rng, memory_bound=True):
    config = tempfile.mkdtemp(prefix="sorami-soak-")
    xdotool("mousemove", 5, 5)
    widget = lw.Widget(exe, config)
    changes = OutsideChanges(random.Random(rng.random()))
    try:
        lw.wait_for("the panel to show", lambda: knob(widget))
        runner = Soak(widget, rng)
        changes.start()
        start = time.monotonic()
        warm_kb = None
        while time.monotonic() - start < seconds:
            if widget.proc.poll() is not None:
                raise Failure(f"the widget ended during the soak with {widget.proc.returncode}: "
                              f"{widget.output()}")
            if changes.error:
                raise Failure(f"the outside changes failed: {changes.error}")
            if warm_kb is None and time.monotonic() - start >= WARM_UP:
                warm_kb = resident_kb(widget.proc.pid)
            runner.step()
            time.sleep(rng.uniform(0.02, 0.15))
        changes.stop.set()
        changes.join()
        xdotool("mousemove", 5, 5)
        if widget.proc.poll() is not None:
            raise Failure(f"the widget ended during the soak with {widget.proc.returncode}")
        end_kb = resident_kb(widget.proc.pid)
        if warm_kb is None:
            warm_kb = end_kb
        print(f"{sum(runner.counts.values())} inputs {dict(sorted(runner.counts.items()))}, "
              f"{changes.changes} outside changes; VmRSS {warm_kb} kB after {WARM_UP:.0f} s, "
              f"{end_kb} kB at the end")
        if memory_bound and end_kb - warm_kb > RSS_GROWTH_LIMIT_KB:
            raise Failure(f"resident memory grew by {end_kb - warm_kb} kB after the warm-up "
                          f"(limit {RSS_GROWTH_LIMIT_KB} kB)")
        expect_face_of_sink(widget)
        widget.terminate("after the soak")
    finally:
        changes.stop.set()
        widget.kill()
        shutil.rmtree(config, ignore_errors=True)


def run(exe, *options):
    parser = argparse.ArgumentParser(prog=f"{sys.argv[0]} EXE", description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--no-memory-bound", dest="memory_bound", action="store_false")
    args = parser.parse_args(options)
    print(f"seed {args.seed}, {args.seconds:g} s")
    lw.reset_sink()
    soak(exe, args.seconds, random.Random(args.seed), args.memory_bound)


def main():
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(lw.SINK), more="*",
                        failures=(Failure, FaceFailure, subprocess.CalledProcessError))


if __name__ == "__main__":
    sys.exit(main())
