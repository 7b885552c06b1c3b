#!/usr/bin/env python3
"""The real Linux widget's outputs submenu (出力先) on real sound servers.

Usage: linux_outputs_test.py PATH_TO_SORAMI

For PulseAudio and for PipeWire, each started privately with null sinks
loaded by the test and a stream (pacat from /dev/zero) playing to the first:
choosing the second sink through the menu by the keyboard makes it the
server's default and moves the stream to it, the widget's pixels show its
level (as the server announces it, before the next poll could have run) and
the submenu's filled radio mark moves to it; only the programs that
played to the old default move, never a remap sink's own stream nor a program
routed to another output; a sink loaded while
the menu is closed can be chosen, and one unloaded is gone from the next
menu; sinks with Japanese, emoji, quotes and very long descriptions are
shown shortened in a submenu of a bounded width and can be chosen; and
PipeWire without its session manager, which refuses a new default, gets one
line on stderr and nothing else changes. Checked by pactl, by the widget's
and the menu's pixels and by the menu windows' geometry.

Needs DISPLAY (a private one with its window manager from private_env.py);
exits 77 (skipped) when it or a tool is missing.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
import linux_server_cases as cases  # noqa: E402
from linux_widget import Failure, wait_for  # noqa: E402

SPEAKERS = "speakers"
HEADPHONES = "headphones"
DOCK = "dock"
# The menu's rows down to 出力先, which opens with its first row selected.
TO_OUTPUTS = ["Down"] * 5 + ["Right"]
# Far wider than any row of 40 columns at 1x: an unshortened name of these
# lengths would take the screen's width.
NARROWER_THAN = 420


def quoted_description(text):
    """TEXT as a null sink's description in pactl's module arguments."""
    inner = text.replace("\\", "\\\\").replace('"', '\\"').replace("'", "\\'")
    return f"sink_properties='device.description=\"{inner}\"'"


def load_sink(server, name, percent, description=None):
    more = [] if description is None else [quoted_description(description)]
    module = server.add_null_sink(name, *more)
    server.pactl("set-sink-volume", name, f"{percent}%")
    server.pactl("set-sink-mute", name, "0")
    # Under load PipeWire's session manager may still give a new sink a volume of its own.
    wait_for(f"{name} at {percent}%", lambda: cases.percent(server, name) == percent)
    return module


def sink_names(server):
    """Sink index -> name, as the server lists them."""
    run = server.pactl("list", "short", "sinks")
    return {line.split()[0]: line.split()[1] for line in run.stdout.splitlines()}


def stream_sinks(server):
    """The names of the sinks that the server's streams play to."""
    names = sink_names(server)
    run = server.pactl("list", "short", "sink-inputs")
    return [names.get(line.split()[1]) for line in run.stdout.splitlines() if line.split()]


def playing(server):
    """Each stream's sink by name: a program's by its stream name, a module's own
    stream as "module N" (N its owner's index)."""
    return cases.stream_places(server, "sink-inputs", "Sink Input #", "Sink", "media.name",
                               sink_names(server))


class Stream:
    """A client playing silence to SINK until it is closed."""

    def __init__(self, server, sink, name="sorami-test-stream"):
        self.zero = open("/dev/zero", "rb")
        self.proc = subprocess.Popen(["pacat", "--playback", f"--device={sink}",
                                      f"--stream-name={name}"],
                                     env=server.env, stdin=self.zero,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(f"the stream {name} to play to {sink}", lambda: playing(server).get(name) == sink)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.zero.close()


class Widget(cases.Widget):
    def open_outputs(self):
        """Opens the context menu and in it the outputs submenu; gives both windows'
        geometries, the submenu's last."""
        self.at(15, 2)
        subprocess.run(["xdotool", "click", "3"], check=True)
        wait_for("the context menu", self.popups)
        subprocess.run(["xdotool", "key", *TO_OUTPUTS], check=True)
        shown = wait_for("the outputs submenu", lambda: len(self.popups()) == 2 and self.popups())
        return sorted((self.window_geometry(w) for w in shown), key=lambda g: g[0])

    def window_geometry(self, window):
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def marked_rows(self, rows):
        """Opens the outputs submenu of ROWS rows and closes it again; the rows whose
        radio mark is filled: dark in its middle, where an empty mark is white."""
        _, (left, top, width, height) = self.open_outputs()
        raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                              f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        subprocess.run(["xdotool", "key", "Escape", "Escape"], check=True)
        wait_for("the menu to close", lambda: not self.popups())
        self.last_marks = []
        for row in range(rows):
            middle = int((row + 0.5) * height / rows)
            # The darkest 3x3 block near the row's left end: the dot, where there is one.
            darkest = min(sum(sum(raw[((y + dy) * width + x + dx) * 3:][:3])
                              for dx in range(3) for dy in range(3))
                          for x in range(2, 20) for y in range(middle - 3, middle + 2))
            self.last_marks.append(darkest)
        # Black: the selected row's dark blue is no dot.
        return [row for row, darkest in enumerate(self.last_marks) if darkest < 9 * 3 * 16]

    def choose_output(self, row):
        """Picks the submenu's row ROW (0 first) by the keyboard; the menu closes."""
        self.open_outputs()
        subprocess.run(["xdotool", "key", *(["Down"] * row), "Return"], check=True)
        wait_for("the menu to close", lambda: not self.popups())


def expect_mark_on_default(server, widget, context):
    """The submenu's one filled mark is on the server's default (none when the server
    names no sink it lists)."""
    rows = server_order(server)
    default = server.default_sink()
    expected = [rows.index(default)] if default in rows else []
    marked = widget.marked_rows(len(rows))
    if marked != expected:
        raise Failure(f"{context}: the marked rows are {marked}, the default {default!r} "
                      f"is row {expected} of {rows}")


def start(server, exe, config, widgets, default=SPEAKERS):
    server.set_default_sink(default)
    widget = Widget(exe, config, cases.widget_env(server))
    widgets.append(widget)
    return widget


def choose_and_move(server, exe, config, widgets):
    """The second sink chosen by the keyboard: the default, the stream and the pixels follow."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    stream = Stream(server, SPEAKERS)
    try:
        widget = start(server, exe, config, widgets)
        cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
        expect_mark_on_default(server, widget, "at the start")
        rows = server_order(server)
        widget.choose_output(rows.index(HEADPHONES))
        wait_for("headphones as the server's default",
                 lambda: server.default_sink() == HEADPHONES)
        wait_for("the stream moved to headphones", lambda: stream_sinks(server) == [HEADPHONES])
        cases.wait_for_level(server, widget, 25, "the knob at level 5 (headphones)")
        expect_mark_on_default(server, widget, "after choosing headphones")
        # And back, through the same menu.
        widget.choose_output(server_order(server).index(SPEAKERS))
        wait_for("speakers as the default again", lambda: server.default_sink() == SPEAKERS)
        wait_for("the stream back on speakers", lambda: stream_sinks(server) == [SPEAKERS])
        cases.wait_for_level(server, widget, 50, "the knob at level 10 again")
        if cases.percent(server, HEADPHONES) != 25 or cases.percent(server, SPEAKERS) != 50:
            raise Failure("choosing an output changed a volume")
    finally:
        stream.close()


def only_the_defaults_streams(server, exe, config, widgets):
    """A choice moves the programs that played to the old default and nothing else:
    a remap sink's own stream stays on its master, a program routed to another
    output or into the remap sink stays there."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    load_sink(server, DOCK, 70)
    remap = server.pactl("load-module", "module-remap-sink", "sink_name=remap",
                         f"master={SPEAKERS}").stdout.strip()
    wait_for("the remap sink", lambda: server.has_sink("remap"))
    streams = [Stream(server, SPEAKERS, "on-speakers"), Stream(server, DOCK, "on-dock"),
               Stream(server, "remap", "into-remap")]
    try:
        wait_for("the remap sink's stream on speakers",
                 lambda: playing(server).get(f"module {remap}") == SPEAKERS)
        widget = start(server, exe, config, widgets)
        cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
        widget.choose_output(server_order(server).index(HEADPHONES))
        wait_for("headphones as the server's default",
                 lambda: server.default_sink() == HEADPHONES)
        wait_for("the program on speakers moved to headphones",
                 lambda: playing(server).get("on-speakers") == HEADPHONES)
        cases.wait_for_level(server, widget, 25, "the knob at level 5 (headphones)")
        time.sleep(0.5)  # the moves are asked for together: any other would show by now
        expected = {"on-speakers": HEADPHONES, "on-dock": DOCK, "into-remap": "remap",
                    f"module {remap}": SPEAKERS}
        seen = playing(server)
        if seen != expected:
            raise Failure(f"after choosing headphones the streams play to {seen}, "
                          f"expected {expected}")
    finally:
        for stream in streams:
            stream.close()


# The poll timer's period, restarted as the menu opened from the background closes.
POLL_PERIOD = 0.5
TRIES = 3


def chosen_level_in_time(server, widget, sink, percent):
    """Chooses SINK by the keyboard and reads the knob until it shows PERCENT; whether
    it showed within a poll period of the key that chose it. The period starts after
    that key, so a level seen within it came with the server's announcement: the
    poll could not have run yet."""
    widget.open_outputs()
    row = server_order(server).index(sink)
    if row:
        subprocess.run(["xdotool", "key", *(["Down"] * row)], check=True)
    chose = time.monotonic()
    subprocess.run(["xdotool", "key", "Return"], check=True)
    shown = e2e_env.poll_until(lambda: widget.level_shows(percent), 30, interval=0)
    seen = time.monotonic() - chose
    wait_for("the menu to close", lambda: not widget.popups())
    if not shown:
        raise Failure(f"{sink}'s level {percent}% never showed after choosing it")
    return seen < POLL_PERIOD, seen


def shown_at_once(server, exe, config, widgets):
    """The chosen output's level shows as the server announces it, not at the next poll.

    Not a measure of speed: a level held back for the poll shows a full period
    after the choice at the earliest, so it can never be in time. A busy machine
    may delay an announcement past the period, so each way has a few tries and
    one in time is enough."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    widget = start(server, exe, config, widgets)
    cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
    for sink, percent in ((HEADPHONES, 25), (SPEAKERS, 50)):
        seen = []
        for _ in range(TRIES):
            other, other_percent = ((SPEAKERS, 50) if sink == HEADPHONES else (HEADPHONES, 25))
            if seen:  # back to the other one, by the server, to choose SINK again
                server.set_default_sink(other)
                cases.wait_for_level(server, widget, other_percent,
                                          f"the knob back on {other}")
            in_time, after = chosen_level_in_time(server, widget, sink, percent)
            seen.append(round(after, 3))
            if in_time:
                break
        else:
            raise Failure(f"{sink}'s level showed only {seen} s after each choice: not before "
                          f"the poll {POLL_PERIOD} s later")
        if server.default_sink() != sink:
            raise Failure(f"the server's default is {server.default_sink()}, not {sink}")


def server_order(server):
    """The sinks the menu lists, in the server's order, without PipeWire's stand-in."""
    names = sink_names(server)
    return [names[i] for i in sorted(names, key=int)]


def come_and_go(server, exe, config, widgets):
    """A sink loaded while the menu is closed is listed; one unloaded is not."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    widget = start(server, exe, config, widgets)
    cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
    _, before = widget.open_outputs()
    subprocess.run(["xdotool", "key", "Escape", "Escape"], check=True)
    wait_for("the menu to close", lambda: not widget.popups())

    dock = load_sink(server, DOCK, 70)
    time.sleep(0.3)  # nothing but the server's announcement brings it
    _, with_dock = widget.open_outputs()
    if with_dock[3] <= before[3]:
        raise Failure(f"the submenu did not grow for the new sink: {before} then {with_dock}")
    subprocess.run(["xdotool", "key", *(["Down"] * server_order(server).index(DOCK)), "Return"],
                   check=True)
    wait_for("dock as the default", lambda: server.default_sink() == DOCK)
    cases.wait_for_level(server, widget, 70, "the knob at level 14 (dock)")
    expect_mark_on_default(server, widget, "after choosing dock")

    server.set_default_sink(SPEAKERS)
    cases.wait_for_level(server, widget, 50, "the knob back at level 10")
    server.pactl("unload-module", dock)
    wait_for("dock gone", lambda: not server.has_sink(DOCK))
    time.sleep(0.3)
    _, after = widget.open_outputs()
    if after[3] != before[3]:
        raise Failure(f"the submenu kept a row for the unloaded sink: {before} then {after}")
    # The last row now is the last sink that remains, not the one gone.
    last = len(server_order(server)) - 1
    subprocess.run(["xdotool", "key", *(["Down"] * (last + 1)), "Return"], check=True)
    wait_for("the last remaining sink as the default",
             lambda: server.default_sink() == server_order(server)[last])


NAMES = [
    "スピーカー 🔊 \"Studio\" & 'Co' <b>",
    "ヘッドホン" * 30,
    "Very long English description " * 12,
]


def odd_names(server, exe, config, widgets):
    """Names with any characters: shown shortened, the submenu bounded, each choosable."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    for i, name in enumerate(NAMES):
        load_sink(server, f"odd{i}", 20 + 10 * i, description=name)
    widget = start(server, exe, config, widgets)
    cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
    _, submenu = widget.open_outputs()
    if submenu[2] >= NARROWER_THAN:
        raise Failure(f"the long names were not shortened: the submenu is {submenu[2]} wide")
    if os.environ.get("SORAMI_OUTPUTS_SHOTS"):
        subprocess.run(["import", "-window", "root",
                        os.path.join(os.environ["SORAMI_OUTPUTS_SHOTS"], f"{server.name}.png")])
    subprocess.run(["xdotool", "key", "Escape", "Escape"], check=True)
    wait_for("the menu to close", lambda: not widget.popups())
    for i in range(len(NAMES)):
        sink = f"odd{i}"
        widget.choose_output(server_order(server).index(sink))
        wait_for(f"{sink} as the default", lambda: server.default_sink() == sink)
        cases.wait_for_level(server, widget, 20 + 10 * i, f"the knob at {20 + 10 * i}%")
    cases.alive(widget, f"{server.name}: after the odd names")


def refused(server, exe, config, widgets):
    """PipeWire without its session manager refuses a new default ("Not supported"):
    one line on stderr, the widget goes on, nothing else changes."""
    server.start()
    load_sink(server, SPEAKERS, 50)
    load_sink(server, HEADPHONES, 25)
    widget = start(server, exe, config, widgets)
    cases.wait_for_level(server, widget, 50, "the knob at level 10 (speakers)")
    rows = server_order(server)
    for daemon in [d for d in server.daemons if d.name == "wireplumber"]:
        daemon.kill()
    wait_for("the server to refuse a default", lambda: server.pactl(
        "set-default-sink", SPEAKERS, check=False).returncode != 0)
    widget.choose_output(rows.index(HEADPHONES))
    line = wait_for("the line on stderr", lambda: widget.output().splitlines())
    time.sleep(0.5)  # nothing more comes
    lines = widget.output().splitlines()
    if len(lines) != 1 or not lines[0].startswith("sorami: ") or HEADPHONES not in lines[0]:
        raise Failure(f"expected one line naming {HEADPHONES}, seen {lines}")
    if cases.percent(server, SPEAKERS) != 50 or cases.percent(server, HEADPHONES) != 25:
        raise Failure("a refused choice changed a volume")
    # The mark stays where the server last said the default is; pipewire-pulse
    # announces no change when its session manager goes.
    if widget.marked_rows(len(rows)) != [rows.index(SPEAKERS)]:
        raise Failure(f"after the refusal the mark left speakers: {widget.last_marks}")
    cases.alive(widget, f"{server.name}: after the refusal ({line[0]})")


CASES = [("choose and move", choose_and_move), ("shown at once", shown_at_once),
         ("only the default's streams", only_the_defaults_streams), ("come and go", come_and_go),
         ("odd names", odd_names), ("refused", refused)]


KINDS = (cases.Pulse, cases.PipeWire)


def run(exe):
    # SORAMI_OUTPUTS_CASES picks some, e.g. "PipeWire:come and go".
    # PulseAudio takes any sink it has: it is never refused.
    e2e_env.run_cases("SORAMI_OUTPUTS_CASES", [
        (f"{kind.name}:{name}", lambda kind=kind, case=case: cases.with_server(kind, case, exe))
        for kind in KINDS for name, case in CASES
        if case is not refused or kind is cases.PipeWire])


def main():
    tools = ("xdotool", "import", "pactl", "pacat") + sum((k.tools for k in KINDS), ())
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(None, tools),
                        failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
