"""The Linux widget against sound servers of the test's own (sound_servers.py).

A widget that finds its own window wherever a window manager put it, and one
started in a server's environment whose window may come later; the check that
it still runs without its fatal box; PulseAudio without its stand-in sink;
the sink's volume and the wait for the knob to show it; and a case run on a
fresh server that keeps the server's logs and state when it fails.
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

import linux_widget
import sound_servers
from linux_widget import Failure, level_knob_top, wait_for


class OwnWindowWidget(linux_widget.Widget):
    """Finds, grabs and points at its own window, wherever a window manager put it."""

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"sorami ended at once with {self.proc.returncode}: {self.output()}")
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(self.proc.pid), "--class", "sorami"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def pixels(self):
        return linux_widget.face_pixels(self.window, 0, 0, "window grab")

    def at(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)],
                       check=True)


def fatal_box_shown(widget):
    """Any shown window of the widget's process but the widget ("Form1") itself.

    Not by the box's title: FLTK writes the UTF-8 title into WM_NAME as Latin-1
    bytes, which xdotool's search by name never matches.
    """
    def shown(*criteria):
        return set(subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                   str(widget.proc.pid), *criteria],
                                  capture_output=True, text=True).stdout.split())
    return bool(shown("--class", "sorami") - shown("--name", "^Form1$") - {widget.window})


def alive(widget, context):
    if widget.proc.poll() is not None:
        raise Failure(f"{context}: sorami ended with {widget.proc.returncode}: {widget.output()}")
    if fatal_box_shown(widget):
        raise Failure(f"{context}: the fatal message box is shown")


@contextlib.contextmanager
def keeping_on_failure(server):
    """A failure names the server's kept logs and state; so does anything unforeseen."""
    try:
        yield
    except Failure as failure:
        raise Failure(f"{failure}; {server.keep('the test failed')}") from None
    except sound_servers.ServerFailure:
        raise  # kept already, and named in its message
    except Exception:
        print(server.keep("the test failed"), file=sys.stderr)
        raise


class Pulse(sound_servers.PulseAudio):
    """PulseAudio without its stand-in sink, so that the last sink can really go."""

    def _start(self):
        for stale in ("native", "pid"):
            path = os.path.join(self.runtime, "pulse", stale)
            if os.path.exists(path):
                os.remove(path)
        self._daemon("pulseaudio", [
            "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
            "--log-target=stderr", "--log-level=info", "--log-time=yes",
            "-L", "module-native-protocol-unix"])
        self.wait("PulseAudio to answer", self.answers)


PipeWire = sound_servers.PipeWire


def percent(server, name):
    out = server.pactl("get-sink-volume", name).stdout
    return int(out.split("/")[1].strip().rstrip("%"))


def wait_for_level(server, widget, level_percent, what):
    """Waits until the knob shows LEVEL_PERCENT; a failure tells what the server holds."""
    try:
        wait_for(what, lambda: widget.level_shows(level_percent))
    except Failure as failure:
        default = server.default_sink()
        held = percent(server, default) if default else None
        raise Failure(f"{failure}; the server's default is {default} at {held}%, "
                      f"the knob's top at {widget.knob_top()}") from None


class Widget(OwnWindowWidget):
    """Started in a server's environment; its window may come later than its process."""

    def __init__(self, exe, config, env, wait=True):
        self.log = open(os.path.join(config, "sorami.log"), "w+")
        self.proc = subprocess.Popen([exe], env=dict(env, XDG_CONFIG_HOME=config),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None
        if wait:
            self.shown()

    def shown(self, timeout=15.0):
        self.window = wait_for("the widget window", self._find_window, timeout=timeout)
        return self.window

    def level_shows(self, level_percent):
        return self.knob_top() == level_knob_top(level_percent)

    def wheel(self, button):
        self.at(15, 2)
        subprocess.run(["xdotool", "click", str(button)], check=True)

    def box(self):
        return [row[20:30] for row in self.pixels()[11:21]]

    def click_box(self):
        self.at(25, 15)
        subprocess.run(["xdotool", "click", "1"], check=True)


def stream_places(server, streams, header, device, name_property, device_names):
    """Each stream of `pactl list STREAMS` (blocks starting with HEADER) by its
    NAME_PROPERTY, a module's own stream as "module N" (N its owner's index),
    with the name DEVICE_NAMES gives the index in its DEVICE field."""
    found = {}
    for block in server.pactl("list", streams).stdout.split(header)[1:]:
        fields = {}
        for line in block.splitlines():
            key, _, value = line.strip().partition(": ")
            fields.setdefault(key, value)
            if line.strip().startswith(f"{name_property} = "):
                fields[name_property] = line.split("=", 1)[1].strip().strip('"')
        name = (f"module {fields.get('Owner Module')}" if fields.get("Client") == "n/a"
                else fields.get(name_property))
        found[name] = device_names.get(fields.get(device))
    return found


def widget_env(server):
    return dict(os.environ, **server.reach)


def with_server(kind, case, exe):
    server = kind(prefix="sorami-sink-")
    config = tempfile.mkdtemp(prefix="sorami-sink-config-")
    widget = []
    try:
        with keeping_on_failure(server):
            case(server, exe, config, widget)
            if widget:
                alive(widget[0], f"{server.name}: at the end")
                widget[0].terminate(f"{server.name}: at the end")
    finally:
        for w in widget:
            w.kill()
        server.close()
        shutil.rmtree(config, ignore_errors=True)
