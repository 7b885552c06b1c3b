#!/usr/bin/env python3
"""The real Linux widget follows the sound server's default sink.

Usage: linux_default_sink_test.py PATH_TO_SORAMI

For PulseAudio and for PipeWire (pipewire, wireplumber, pipewire-pulse on a
private session bus), each started privately with null sinks loaded by the
test: the default changed in both directions (the display, the wheel and the
mute box act on the new default); the default sink unloaded while another
remains; the last sink unloaded and a new one loaded; the widget started
before the server. Then, with no server and no ALSA card: the fatal box, one
plain English line on stderr and exit 1. Checked by the widget's pixels, by
pactl and by the process.

Needs DISPLAY (a private one with its window manager from private_env.py); exits
77 (skipped) when it or a tool is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
from linux_server_cases import (PipeWire, Pulse, Widget, alive, percent,  # noqa: E402
                                wait_for_level, widget_env, with_server)
from linux_widget import Failure, wait_for  # noqa: E402

SPEAKERS = "speakers"
HEADPHONES = "headphones"


def load_sink(server, name, percent):
    """A null sink NAME at PERCENT, not muted; its module's index."""
    module = server.add_null_sink(name)
    server.pactl("set-sink-volume", name, f"{percent}%")
    server.pactl("set-sink-mute", name, "0")
    return module


def sinks(server):
    run = server.pactl("list", "short", "sinks", check=False)
    return [line.split()[1] for line in run.stdout.splitlines() if len(line.split()) > 1]


def muted(server, name):
    return "yes" in server.pactl("get-sink-mute", name).stdout


def default_both_ways(server, exe, config, widgets):
    """A new default shows at once, and the wheel and the mute box act on it."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    server.set_default_sink(SPEAKERS)
    widget = Widget(exe, config, widget_env(server))
    widgets.append(widget)
    wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
    unticked = widget.box()

    server.set_default_sink(HEADPHONES)
    wait_for_level(server, widget, 25, "the knob to follow the new default to level 5")
    widget.wheel(4)
    wait_for("the wheel to set headphones to 30%", lambda: percent(server, HEADPHONES) == 30)
    widget.click_box()
    wait_for("the mute box to mute headphones", lambda: muted(server, HEADPHONES))
    wait_for("the ticked box", lambda: widget.box() != unticked)
    if percent(server, SPEAKERS) != 50 or muted(server, SPEAKERS):
        raise Failure("the old default changed while headphones were the default")

    server.set_default_sink(SPEAKERS)
    wait_for_level(server, widget, 50, "the knob back at level 10")
    wait_for("the empty box of the unmuted speakers", lambda: widget.box() == unticked)
    widget.wheel(5)
    wait_for("the wheel to set speakers to 45%", lambda: percent(server, SPEAKERS) == 45)
    widget.click_box()
    wait_for("the mute box to mute speakers", lambda: muted(server, SPEAKERS))
    if percent(server, HEADPHONES) != 30 or not muted(server, HEADPHONES):
        raise Failure("headphones changed after the default went back to speakers")


def sinks_go_and_come(server, exe, config, widgets):
    """The default unplugged: the other sink; the last one too: a new one."""
    server.start()
    speakers = load_sink(server, SPEAKERS, 50)
    headphones = load_sink(server, HEADPHONES, 25)
    server.set_default_sink(SPEAKERS)
    widget = Widget(exe, config, widget_env(server))
    widgets.append(widget)
    wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")

    server.pactl("unload-module", speakers)
    wait_for("the server's new default", lambda: server.default_sink() == HEADPHONES)
    wait_for_level(server, widget, 25, "the knob to follow the remaining sink to level 5")
    widget.wheel(4)
    wait_for("the wheel to set headphones to 30%", lambda: percent(server, HEADPHONES) == 30)

    server.pactl("unload-module", headphones)
    wait_for("no sink left", lambda: not [s for s in sinks(server) if s != "auto_null"])
    # Nothing to write to: the display stays, the wheel does no harm. (PipeWire
    # shows a stand-in sink of its own instead, which the widget may follow.)
    widget.wheel(4)
    time.sleep(0.6)
    alive(widget, f"{server.name}: with no sink")
    if not sinks(server) and not widget.level_shows(30):
        raise Failure("the display changed with no sink to show")

    load_sink(server, "dock", 70)
    server.set_default_sink("dock")
    wait_for_level(server, widget, 70, "the knob to take the new sink at level 14")
    widget.wheel(4)
    wait_for("the wheel to set the new sink to 75%", lambda: percent(server, "dock") == 75)


def start_before_server(server, exe, config, widgets):
    """Started 3 s before the server: the window comes once the server answers."""
    widget = Widget(exe, config, widget_env(server), wait=False)
    widgets.append(widget)
    time.sleep(3)
    alive(widget, f"{server.name}: before the server")
    if widget._find_window() is not None:
        raise Failure("the window showed before the server answered")
    server.start()
    load_sink(server, SPEAKERS, 40)
    server.set_default_sink(SPEAKERS)
    widget.shown(timeout=20)
    wait_for_level(server, widget, 40, "the knob at level 8")
    widget.wheel(4)
    wait_for("the wheel to set speakers to 45%", lambda: percent(server, SPEAKERS) == 45)


def no_server_no_card(exe):
    """Neither a server nor an ALSA card: the box, the English line, exit 1."""
    root = tempfile.mkdtemp(prefix="sorami-none-")
    runtime = os.path.join(root, "xdg")
    config = os.path.join(root, "config")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(config)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime,
               PULSE_SERVER="unix:" + os.path.join(runtime, "pulse", "native"))
    widget = Widget(exe, config, env, wait=False)
    try:
        # The only window it shows is the box (FLTK's title bytes defeat a search by name).
        box = wait_for("the fatal box", lambda: subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(widget.proc.pid)],
            capture_output=True, text=True).stdout.split(), timeout=30)[0]
        # OK is the box's default button.
        subprocess.run(["xdotool", "windowactivate", "--sync", box], capture_output=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        code = widget.wait_exit()
        if code != 1:
            raise Failure(f"the fatal box ended it with {code}, not 1")
        lines = widget.output().splitlines()
        if len(lines) != 1 or not lines[0].startswith("sorami: "):
            raise Failure(f"stderr is not one line of the widget's own: {lines}")
        for words in ("no sound server answered within 10 s", "ALSA"):
            if words not in lines[0]:
                raise Failure(f"the line does not say {words!r}: {lines[0]}")
        if os.path.exists(os.path.join(config, "sorami.ini")):
            raise Failure("a failed start wrote the settings file")
    finally:
        widget.kill()
        shutil.rmtree(root, ignore_errors=True)


CASES = [("default both ways", default_both_ways), ("sinks go and come", sinks_go_and_come),
         ("start before the server", start_before_server)]


KINDS = (Pulse, PipeWire)


def run(exe):
    # SORAMI_SINK_CASES picks some, e.g. "PipeWire:sinks go and come,none".
    cases = [(f"{kind.name}:{name}", lambda kind=kind, case=case: with_server(kind, case, exe))
             for kind in KINDS for name, case in CASES]
    cases.append(("none", lambda: no_server_no_card(exe)))  # no server and no ALSA card
    e2e_env.run_cases("SORAMI_SINK_CASES", cases)


def main():
    tools = ("xdotool", "import", "pactl") + sum((k.tools for k in KINDS), ())
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(None, tools),
                        failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
