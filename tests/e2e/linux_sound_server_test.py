#!/usr/bin/env python3
"""The real Linux widget while its sound server goes away and comes back.

Usage: linux_sound_server_test.py PATH_TO_SORAMI

For PulseAudio and for PipeWire (pipewire, wireplumber, pipewire-pulse on a
private session bus), each with a gap of 1 s and of 10 s: the widget shows
the sink, the server is killed, the widget waits without a fatal message, the
server starts again (PipeWire with a stand-in sink first, which the widget
shows, then the sink, which it follows to), and the widget then shows what
pactl sets and writes what its wheel turns; an announced change waits while the
pointer moves over the knob; and a sink at 150 % stays at 150 % through a start
and an exit. Each server runs privately in its own XDG_RUNTIME_DIR (sound_servers.py)
and is reached through the server's own client library. Checked by the
widget's pixels, by pactl and by the process staying alive. A failure keeps the
servers' logs, their state at that moment and the widget's output, and names
the directory.

Needs DISPLAY (a private one from private_env.py); exits 77 (skipped) when it or a
tool is missing.
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
import sound_servers  # noqa: E402
from linux_server_cases import OwnWindowWidget, alive, keeping_on_failure  # noqa: E402
from linux_widget import SINK, Failure, level_knob_top, wait_for  # noqa: E402

STAND_IN = "stand_in"
STAND_IN_PERCENT = 60  # unlike any level the sink itself has in the test


class PulseCase(sound_servers.PulseAudio):
    """PulseAudio with the sink from its start."""

    def __init__(self):
        super().__init__(sinks=[SINK], prefix="sorami-server-")

    def volume_percent(self):
        out = self.pactl("get-sink-volume", SINK).stdout
        return int(out.split("/")[1].strip().rstrip("%"))


class PipeWireCase(sound_servers.PipeWire):
    """PipeWire whose sink comes after a stand-in, as on a desktop."""

    def __init__(self):
        super().__init__(prefix="sorami-server-")
        self.widget = None  # once there, it finds the stand-in before the sink comes

    volume_percent = PulseCase.volume_percent

    def start(self):
        super().start()
        # A desktop's session manager brings the sound card back a moment
        # after a stand-in output; here both are null sinks, and a running
        # widget finds the stand-in first.
        self.add_null_sink(STAND_IN)
        self.pactl("set-sink-volume", STAND_IN, f"{STAND_IN_PERCENT}%")
        self.set_default_sink(STAND_IN)
        if self.widget is not None:
            wait_for("the widget to show the stand-in",
                     lambda: self.widget.knob_top() == level_knob_top(STAND_IN_PERCENT))
        self.add_null_sink(SINK)
        self.set_default_sink(SINK)


def restart_case(exe, kind, gap):
    server = kind()
    widget = None
    what = f"{server.name}, gap {gap} s"
    try:
        with keeping_on_failure(server):
            server.start()
            server.pactl("set-sink-volume", SINK, "50%")
            server.pactl("set-sink-mute", SINK, "0")
            config = os.path.join(server.root, "config")
            os.makedirs(config)
            os.environ.update(server.reach)
            widget = server.widget = OwnWindowWidget(exe, config)
            wait_for(f"{what}: the knob at level 10",
                     lambda: widget.knob_top() == level_knob_top(50))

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


def hover_case(exe):
    """An announced change waits while the pointer works the knob, then shows."""
    server = PulseCase()
    widget = None
    try:
        with keeping_on_failure(server):
            server.start()
            server.pactl("set-sink-volume", SINK, "50%")
            config = os.path.join(server.root, "config")
            os.makedirs(config)
            os.environ.update(server.reach)
            widget = OwnWindowWidget(exe, config)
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


def above_full_scale_case(exe):
    """A sink above 100 % shows the top level, and a start and an exit leave it there."""
    server = PulseCase()
    widget = None
    try:
        with keeping_on_failure(server):
            server.start()
            server.pactl("set-sink-volume", SINK, "150%")
            config = os.path.join(server.root, "config")
            os.makedirs(config)
            os.environ.update(server.reach)
            widget = OwnWindowWidget(exe, config)  # no settings: it keeps the system's volume
            wait_for("the knob at the top level", lambda: widget.knob_top() == level_knob_top(100))
            time.sleep(1.5)  # three poll ticks
            if server.volume_percent() != 150:
                raise Failure(f"the start set the sink to {server.volume_percent()}%, not 150%")
            widget.proc.send_signal(signal.SIGTERM)
            code = widget.wait_exit()
            if code != 0:
                raise Failure(f"SIGTERM ended it with {code}: {widget.output()}")
            if server.volume_percent() != 150:
                raise Failure(f"the exit set the sink to {server.volume_percent()}%, not 150%")
    finally:
        if widget is not None:
            widget.kill()
        server.close()


KINDS = (PulseCase, PipeWireCase)


def run(exe):
    # SORAMI_SERVER_CASES picks some, e.g. "PipeWire:1" (the restart after a 1 s gap).
    cases = [(f"{kind.name}:{gap}", lambda kind=kind, gap=gap: restart_case(exe, kind, gap))
             for kind in KINDS for gap in (1, 10)]
    # An announced change waits for the pointer to rest; a sink at 150 % stays
    # there through a start and an exit.
    cases += [("hover", lambda: hover_case(exe)), ("above", lambda: above_full_scale_case(exe))]
    e2e_env.run_cases("SORAMI_SERVER_CASES", cases)


def main():
    tools = ("xdotool", "import", "pactl") + sum((k.tools for k in KINDS), ())
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(None, tools),
                        failures=(Failure, sound_servers.ServerFailure))


if __name__ == "__main__":
    sys.exit(main())
