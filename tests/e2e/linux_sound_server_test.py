#!/usr/bin/env python3
"""The real Linux widget while its sound server goes away and comes back.

Usage: linux_sound_server_test.py PATH_TO_SORAMI

For PulseAudio and for PipeWire (pipewire, wireplumber, pipewire-pulse on a
private session bus), each with a gap of 1 s and of 10 s: the widget shows
the sink, the server is killed, the widget waits without a fatal message, the
server starts again, and the widget then shows what pactl sets and writes what
its wheel turns; and an announced change waits while the pointer moves over the
knob. Each server runs privately in its own XDG_RUNTIME_DIR and is
reached through ALSA's default device (the pulse plugin). Checked by the
widget's pixels, by pactl and by the process staying alive.

Needs DISPLAY (tests/env/start.sh's Xvfb); exits 77 (skipped) when it or a
tool is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
import linux_widget_test  # noqa: E402
from linux_widget_test import SIZE, SINK, Failure, level_knob_top, wait_for  # noqa: E402

FATAL_TITLE = "エラー"
STAND_IN = "stand_in"


class Widget(linux_widget_test.Widget):
    """Finds, grabs and points at its own window, wherever a window manager put it."""

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"sorami ended at once with {self.proc.returncode}: {self.output()}")
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(self.proc.pid), "--class", "sorami"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def pixels(self):
        raw = subprocess.run(["import", "-silent", "-window", self.window, "-crop",
                              f"{SIZE}x{SIZE}+0+0", "+repage", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        if len(raw) != SIZE * SIZE * 3:
            raise Failure(f"window grab gave {len(raw)} bytes")
        return [[tuple(raw[(r * SIZE + c) * 3:(r * SIZE + c) * 3 + 3]) for c in range(SIZE)]
                for r in range(SIZE)]

    def at(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)],
                       check=True)


class Server:
    """A private sound server that can be killed and started again."""

    def __init__(self, root):
        self.root = root
        self.runtime = os.path.join(root, "xdg")
        self.home = os.path.join(root, "home")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.home,
                        PULSE_SERVER="unix:" + self.socket, LC_ALL="C")
        # Without a display, no session bus is started on it behind the test's back.
        self.env.pop("DISPLAY", None)

    def pactl(self, *args, check=True):
        run = subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True)
        if check and run.returncode != 0:
            raise Failure(f"pactl {' '.join(args)}: {run.stderr.strip()}")
        return run

    def has_sink(self):
        run = self.pactl("list", "short", "sinks", check=False)
        return run.returncode == 0 and SINK in run.stdout.split()

    def volume_percent(self):
        out = self.pactl("get-sink-volume", SINK).stdout
        return int(out.split("/")[1].strip().rstrip("%"))

    def set_default_sink(self, name):
        # The session manager makes the default-sink setting a moment after
        # the server answers; until then the request is "Not supported".
        wait_for(f"{name} as the default sink",
                 lambda: self.pactl("set-default-sink", name, check=False).returncode == 0,
                 timeout=20)

    def ready(self):
        wait_for("the sound server to answer",
                 lambda: os.path.exists(self.socket) and self.pactl("info", check=False)
                 .returncode == 0, timeout=20)


class PulseServer(Server):
    name = "PulseAudio"
    tools = ("pulseaudio",)

    def __init__(self, root):
        super().__init__(root)
        self.pid = None

    def start(self):
        subprocess.run(["pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "-n",
                        "--use-pid-file=yes", "-L", f"module-null-sink sink_name={SINK}",
                        "-L", "module-native-protocol-unix", "-L", "module-always-sink"],
                       env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ready()
        with open(os.path.join(self.runtime, "pulse", "pid")) as f:
            self.pid = int(f.read().strip())
        wait_for("the sink", self.has_sink)

    def kill(self):
        if self.pid is None:
            return
        os.kill(self.pid, signal.SIGKILL)
        wait_for("PulseAudio to end", lambda: not os.path.exists(f"/proc/{self.pid}"))
        self.pid = None

    def close(self):
        self.kill()


class PipeWireServer(Server):
    name = "PipeWire"
    tools = ("pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon")

    def __init__(self, root):
        super().__init__(root)
        self.procs = []
        # One private session bus for the whole run; the servers come and go on it.
        # A file, not a pipe: the forked daemon keeps its output open.
        with open(os.path.join(root, "bus"), "w+") as answer:
            subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                            "--print-pid=1"], env=self.env, check=True, stdout=answer,
                           stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            answer.seek(0)
            bus = answer.read().split()
        self.bus_pid = int(bus[1])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.log = open(os.path.join(root, "pipewire.log"), "a")

    def start(self):
        for exe in ("pipewire", "wireplumber", "pipewire-pulse"):
            self.procs.append(subprocess.Popen([exe], env=self.env, stdout=self.log,
                                               stderr=subprocess.STDOUT))
            if exe == "pipewire":
                wait_for("pipewire's socket",
                         lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")))
        self.ready()
        # A desktop's session manager brings the sound card back a moment
        # after a stand-in output; here both are null sinks, and the widget
        # has time to find the stand-in first.
        self.pactl("load-module", "module-null-sink", f"sink_name={STAND_IN}")
        self.set_default_sink(STAND_IN)
        time.sleep(1.2)
        self.pactl("load-module", "module-null-sink", f"sink_name={SINK}")
        wait_for("the sink", self.has_sink)
        self.set_default_sink(SINK)

    def kill(self):
        for proc in self.procs:
            proc.kill()
        for proc in self.procs:
            proc.wait()
        self.procs = []

    def close(self):
        self.kill()
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.log.close()


def fatal_box_shown(widget):
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                            str(widget.proc.pid), "--name", FATAL_TITLE],
                           capture_output=True, text=True).stdout.split()
    return bool(found)


def alive(widget, context):
    if widget.proc.poll() is not None:
        raise Failure(f"{context}: sorami ended with {widget.proc.returncode}: {widget.output()}")
    if fatal_box_shown(widget):
        raise Failure(f"{context}: the fatal message box is shown")


def restart_case(exe, kind, gap):
    root = tempfile.mkdtemp(prefix="sorami-server-")
    server = kind(root)
    widget = None
    what = f"{server.name}, gap {gap} s"
    try:
        server.start()
        server.pactl("set-sink-volume", SINK, "50%")
        server.pactl("set-sink-mute", SINK, "0")
        config = os.path.join(root, "config")
        os.makedirs(config)
        os.environ.update({k: server.env[k] for k in ("XDG_RUNTIME_DIR", "PULSE_SERVER")})
        widget = Widget(exe, config)
        wait_for(f"{what}: the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))

        server.kill()
        deadline = time.monotonic() + gap
        while time.monotonic() < deadline:
            alive(widget, f"{what}: while the server is away")
            time.sleep(0.2)
        if widget.knob_top() != level_knob_top(50):
            raise Failure(f"{what}: the widget stopped showing the last level while waiting")

        server.start()
        # The new server's sink, set from outside, shows on the widget.
        for percent in (25, 70, 40):
            server.pactl("set-sink-volume", SINK, f"{percent}%")
            wait_for(f"{what}: the knob to follow the new server to {percent}%",
                     lambda: widget.knob_top() == level_knob_top(percent))
            alive(widget, f"{what}: after the return")

        # The wheel reaches the new server's sink: level 8 becomes 9.
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "4"], check=True)
        wait_for(f"{what}: the wheel to set 45% on the new server",
                 lambda: server.volume_percent() == 45)
        alive(widget, f"{what}: after the wheel")

        widget.proc.send_signal(signal.SIGTERM)
        code = widget.wait_exit()
        if code != 0:
            raise Failure(f"{what}: SIGTERM ended it with {code}: {widget.output()}")
        if not os.path.exists(os.path.join(config, "sorami.ini")):
            raise Failure(f"{what}: no settings saved at the exit")
    finally:
        if widget is not None:
            widget.kill()
        server.close()
        shutil.rmtree(root, ignore_errors=True)


def hover_case(exe):
    """An announced change waits while the pointer works the knob, then shows."""
    root = tempfile.mkdtemp(prefix="sorami-server-")
    server = PulseServer(root)
    widget = None
    try:
        server.start()
        server.pactl("set-sink-volume", SINK, "50%")
        config = os.path.join(root, "config")
        os.makedirs(config)
        os.environ.update({k: server.env[k] for k in ("XDG_RUNTIME_DIR", "PULSE_SERVER")})
        widget = Widget(exe, config)
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        # Every move over the knob starts a full poll period again, so neither
        # the poll nor the announcement may move the knob under the pointer.
        widget.at(10, 16)
        server.pactl("set-sink-volume", SINK, "25%")
        for step in range(12):
            widget.at(10, 16 + step % 2)
            if widget.knob_top() != level_knob_top(50):
                raise Failure("an outside change moved the knob under the pointer")
        widget.at(16, 2)  # off the knob, and still
        wait_for("the change to show once the pointer rests",
                 lambda: widget.knob_top() == level_knob_top(25))
        alive(widget, "after the pointer rested")
    finally:
        if widget is not None:
            widget.kill()
        server.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY"):
        return e2e_env.not_here("no DISPLAY")
    kinds = [PulseServer, PipeWireServer]
    for tool in ("xdotool", "import", "pactl") + sum((k.tools for k in kinds), ()):
        if shutil.which(tool) is None:
            return e2e_env.not_here(f"{tool} is not installed")
    only = os.environ.get("SORAMI_SERVER_CASES")  # e.g. "PipeWire:1" while iterating
    try:
        for kind in kinds:
            for gap in (1, 10):
                if only and f"{kind.name}:{gap}" not in only.split(","):
                    continue
                started = time.monotonic()
                restart_case(exe, kind, gap)
                print(f"ok: {kind.name}, gap {gap} s ({time.monotonic() - started:.1f} s)")
        if not only or "hover" in only.split(","):
            hover_case(exe)
            print("ok: an announced change waits for the pointer to rest")
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
