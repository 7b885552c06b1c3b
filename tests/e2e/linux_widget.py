"""The real Linux widget in an X display, and the sink it shows.

A Widget starts the executable with its settings in a given XDG_CONFIG_HOME,
finds its window, reads its pixels from the screen (ImageMagick's import) and
points, clicks and types at it (xdotool). The sink "speakers" is the one
private_env.py gives a test; pactl reads and sets it.
"""

import os
import re
import signal
import subprocess

import e2e_env

SINK = "speakers"
SIZE = 32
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


def face_pixels(window, x, y, what):
    """The face's pixels at (x, y) of the window ("root": the screen) as rows of RGB tuples."""
    raw = subprocess.run(["import", "-silent", "-window", window, "-crop",
                          f"{SIZE}x{SIZE}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    if len(raw) != SIZE * SIZE * 3:
        raise Failure(f"{what} gave {len(raw)} bytes")
    return [[tuple(raw[(r * SIZE + c) * 3:(r * SIZE + c) * 3 + 3]) for c in range(SIZE)]
            for r in range(SIZE)]


class Widget:
    def __init__(self, exe, config, more_env=None):
        self.log = open(os.path.join(config, "sorami.log"), "w+")
        # The system-wide autostart folders too are the test's own, never /etc/xdg.
        env = dict(os.environ, XDG_CONFIG_HOME=config,
                   XDG_CONFIG_DIRS=os.path.join(config, "xdg"))
        env.update(more_env or {})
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
        return face_pixels("root", x, y, "screen grab")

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
        """Its shown windows other than the widget itself and its hover tip: an open
        menu, the about box."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               capture_output=True, text=True).stdout.split()
        tips = self.tips()
        return [window for window in found if window != self.window and window not in tips]

    def tips(self):
        """Its shown hover tips (override-redirect windows of the class Tooltip)."""
        return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                               str(self.proc.pid), "--class", "^Tooltip$"],
                              capture_output=True, text=True).stdout.split()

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


def level_knob_top(percent):
    # The sink's volume is linear in its raw units; a level is a twentieth.
    return 24 - percent // 5


LOGIN = ["Down"] * 6 + ["Return"]  # ログオン時に起動, past 出力先
