#!/usr/bin/env python3
"""The real Linux microphone's widget on real sound servers.

Usage: linux_microphone_test.py PATH_TO_SORAMI

For PulseAudio and for PipeWire, each started privately with a null sink and
sources of the test's own: the output's widget's ﾏｲｸも表示する opens the
microphone's widget beside it, of its own window class, and its check mark
shows that it runs; unticking closes it, which writes its own settings file
and leaves the output's alone, and leaves no zombie. `sorami --microphone`
starts one directly; a second one, even started at the same moment, exits 0
at once and touches nothing; the output's menu shows the one started
elsewhere ticked and closes it. Its ログオン時に起動 writes and removes its
own autostart entry, which runs it with the launch option, and never the
output's. Its face shows the source's level and mute, set elsewhere or by
its wheel and box, the whole panel dark while muted; it is on air while
parecord or pw-record records from the default source, and off once it ends,
and its tip names the program; a recording from another source is not its.
Choosing a row of 入力元 makes that source the default, the recording
follows, a remap source's own stream stays. Checked by the faces' pixels
against the art, the windows' classes and places, the menus' pixels, the
tips' names, the servers' sources and source outputs, the settings files and
entries, and the processes.

Needs DISPLAY (a private one with its window manager from private_env.py);
exits 77 (skipped) when it or a tool is missing.
"""

import os
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
import faces  # noqa: E402
import linux_microphone as mic  # noqa: E402
import linux_server_cases as cases  # noqa: E402
from faces import Failure as FaceFailure  # noqa: E402
from linux_widget import Failure, read_ini, wait_for  # noqa: E402

OUTPUT_SETTINGS = "[Data]\nX=1500\nY=3000\nBARSIZE=Large\nVOLSTART=OFF\n"


def write_output_settings(config):
    path = os.path.join(config, mic.OUTPUT_INI)
    with open(path, "w") as f:
        f.write(OUTPUT_SETTINGS)
    return path


def expect_untouched(path, context):
    with open(path) as f:
        if f.read() != OUTPUT_SETTINGS:
            raise Failure(f"{context}: the output's settings file was written")


def expect_gone(pid, context):
    """The process has ended and was reaped: neither running nor a zombie."""
    wait_for(f"{context}: the microphone's process to end",
             lambda: mic.process_state(pid) in (None,))


def open_and_close_from_the_menu(server, exe, config, widgets):
    """The menu item opens it beside the output's widget, its mark follows, unticking
    closes it as its own exit does."""
    mic.start_server_with_sources(server)
    output_ini = write_output_settings(config)
    output = cases.Widget(exe, config, cases.widget_env(server))
    widgets.append(output)
    cases.wait_for_level(server, output, 50, "the output's knob at level 10")
    mic.expect_mark(output, False, "before the item was picked")
    if mic.microphone_windows():
        raise Failure("a microphone's window before the item was picked")

    mic.pick(output, mic.SHOW_MICROPHONE)
    opened = mic.opened_by(output)
    widgets.append(opened)
    if mic.window_class(opened.window) != mic.WM_CLASS:
        raise Failure(f"the microphone's window class is {mic.window_class(opened.window)}")
    if opened.proc.pid == output.proc.pid or mic.parent_of(opened.proc.pid) != output.proc.pid:
        raise Failure("the microphone's widget is no process of its own started by the output's")
    ox, oy, _, _ = output.geometry()
    where = wait_for("the microphone's widget beside the output's",
                     lambda: opened.geometry()[:2] == (ox + 32, oy) and opened.geometry())
    mic.expect_mark(output, True, "while it runs")

    pid = opened.proc.pid
    mic.pick(output, mic.SHOW_MICROPHONE)
    expect_gone(pid, "unticked")
    widgets.remove(opened)
    mic_ini = read_ini(os.path.join(config, mic.MIC_INI))
    for key in ("X", "Y", "BARSIZE", "VOLMUTE_E", "ACTIVE_W"):
        if key not in mic_ini:
            raise Failure(f"the microphone's settings lack {key}: {mic_ini}")
    expect_untouched(output_ini, "after the microphone's widget closed")
    mic.expect_mark(output, False, "after it closed")

    # Ticked again: it comes back where it was, its own place.
    mic.pick(output, mic.SHOW_MICROPHONE)
    again = mic.opened_by(output)
    widgets.append(again)
    wait_for("the microphone's widget at its own place",
             lambda: again.geometry()[:2] == where[:2])
    # The output's exit leaves it running: each is a process of its own.
    output.terminate("with the microphone's widget open")
    widgets.remove(output)
    if read_ini(output_ini).get("X") is None:
        raise Failure("the output's exit wrote no place of its own")
    time.sleep(0.5)
    cases.alive(again, "after the output's widget ended")
    again.terminate("after the output's widget ended")
    widgets.remove(again)
    if output.output().strip():
        raise Failure(f"the widgets said: {output.output()}")


def directly_and_only_once(server, exe, config, widgets):
    """--microphone starts one; a second one exits 0 at once and touches nothing; the
    output's menu shows it ticked and closes it."""
    mic.start_server_with_sources(server)
    env = cases.widget_env(server)
    # Left over or set by hand: not two numbers, so no place beside anything.
    first = mic.Microphone(exe, config, dict(env, SORAMI_BESIDE="100,200junk"))
    widgets.append(first)
    if mic.window_class(first.window) != mic.WM_CLASS:
        raise Failure(f"the window class is {mic.window_class(first.window)}")
    x, y, _, _ = first.geometry()
    screen_w, screen_h = map(int, mic.out("xdotool", "getdisplaygeometry").split())
    if abs(x - (screen_w - 32) // 2) > 1 or abs(y - (screen_h - 32) // 2) > 1:
        raise Failure(f"the first start at {x},{y} is not centred")

    before = sorted(os.listdir(config))
    second = subprocess.run([exe, mic.OPTION], env=dict(env, XDG_CONFIG_HOME=config),
                            capture_output=True, text=True, timeout=30)
    if second.returncode != 0 or second.stdout or second.stderr:
        raise Failure(f"the second one ended with {second.returncode}: "
                      f"{second.stdout}{second.stderr}")
    if sorted(os.listdir(config)) != before or len(mic.microphone_windows()) != 1:
        raise Failure("the second one left something behind")

    # Started elsewhere, the output's menu shows it ticked; unticking closes it,
    # and it exits as from its own menu.
    output = cases.Widget(exe, config, env)
    widgets.append(output)
    cases.wait_for_level(server, output, 50, "the output's knob at level 10")
    mic.expect_mark(output, True, "started elsewhere")
    mic.pick(output, mic.SHOW_MICROPHONE)
    if first.wait_exit() != 0:
        raise Failure(f"closed from the output's menu it ended with {first.proc.returncode}")
    widgets.remove(first)
    if "X" not in read_ini(os.path.join(config, mic.MIC_INI)):
        raise Failure("closed from the output's menu it saved no place")

    # Two at the same moment: one runs, the other ends with 0.
    both = [mic.Microphone(exe, config, env, wait=False) for _ in range(2)]
    widgets.extend(both)
    ended = wait_for("one of two started together to end",
                     lambda: [w for w in both if w.proc.poll() is not None])
    if len(ended) != 1 or ended[0].proc.returncode != 0:
        raise Failure(f"of two started together {len(ended)} ended, "
                      f"with {[w.proc.returncode for w in ended]}")
    running = [w for w in both if w not in ended][0]
    running.shown()
    time.sleep(0.5)
    if len(mic.microphone_windows()) != 1:
        raise Failure(f"two started together show {len(mic.microphone_windows())} windows")
    widgets.remove(ended[0])


def own_login_entry(server, exe, config, widgets):
    """Its ログオン時に起動 writes and removes its own entry, never the output's."""
    mic.start_server_with_sources(server)
    env = cases.widget_env(server)
    program = os.path.realpath(exe)
    autostart = os.path.join(config, "autostart")
    own = os.path.join(autostart, "sorami-microphone.desktop")
    outputs = os.path.join(autostart, "sorami.desktop")
    write_output_settings(config)  # not over the microphone's, which is centred
    microphone = mic.Microphone(exe, config, dict(env, XDG_CONFIG_DIRS=os.path.join(config, "xdg")))
    widgets.append(microphone)
    output = cases.Widget(exe, config, dict(env, XDG_CONFIG_DIRS=os.path.join(config, "xdg")))
    widgets.append(output)
    cases.wait_for_level(server, output, 50, "the output's knob at level 10")

    def text(path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    mic.pick(microphone, mic.LOGIN)
    wait_for("the microphone's entry", lambda: os.path.exists(own))
    if f'\nExec="{program}" --microphone\n' not in text(own):
        raise Failure(f"the microphone's entry does not start it: {text(own)!r}")
    checked = subprocess.run(["desktop-file-validate", own], capture_output=True, text=True)
    if checked.returncode != 0 or checked.stdout.strip():
        raise Failure(f"desktop-file-validate: {checked.stdout}{checked.stderr}")
    if os.path.exists(outputs):
        raise Failure("the microphone's item wrote the output's entry")

    # The output's own item, from its own unchecked mark: its entry, the other stays.
    mic.pick(output, mic.LOGIN)
    wait_for("the output's entry", lambda: os.path.exists(outputs))
    if "--microphone" in text(outputs) or not os.path.exists(own):
        raise Failure(f"the output's item touched the microphone's entry: {text(outputs)!r}")
    mic.pick(microphone, mic.LOGIN)
    wait_for("the microphone's entry removed", lambda: not os.path.exists(own))
    if not os.path.exists(outputs):
        raise Failure("unticking the microphone's item removed the output's entry")

    # The output's entry, edited to start the microphone's widget, is that one's:
    # the output's mark reads it as off, so its pick writes its own again.
    with open(outputs, "w") as f:
        f.write(f'[Desktop Entry]\nType=Application\nName=Sorami\nExec="{program}" --microphone\n')
    mic.pick(output, mic.LOGIN)
    wait_for("the output's own entry again", lambda: "--microphone" not in text(outputs))

    # A system-wide entry of its name starts it: ticked, and unticking hides it.
    system = os.path.join(config, "xdg", "autostart", "sorami-microphone.desktop")
    os.makedirs(os.path.dirname(system))
    with open(system, "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Sorami Microphone\n"
                f"Exec=\"{program}\" --microphone\n")
    mic.pick(microphone, mic.LOGIN)
    wait_for("the user's hidden entry", lambda: os.path.exists(own) and
             "\nHidden=true\n" in text(own))
    if "--microphone" in text(outputs):
        raise Failure("hiding the microphone's system entry touched the output's")


def expect_sink_untouched(server, context):
    """The output's sink keeps its level and its sound: the microphone's widget
    never writes it."""
    if cases.percent(server, "speakers") != 50 or "yes" in server.pactl(
            "get-sink-mute", "speakers").stdout:
        raise Failure(f"{context}: the output's sink changed")


def level_and_mute_both_ways(server, exe, config, widgets):
    """The source's level and mute set elsewhere show, the whole face muted; the
    widget's wheel and box set them on the source."""
    mic.start_server_with_sources(server)
    microphone = mic.Microphone(exe, config, cases.widget_env(server))
    widgets.append(microphone)
    faces.expect_face(microphone, 10, microphone=True)
    server.pactl("set-source-volume", "mic1", "25%")
    faces.expect_face(microphone, 5, microphone=True, what="level 05 set elsewhere")
    server.pactl("set-source-mute", "mic1", "1")
    faces.expect_face(microphone, 5, box="ticked", microphone=True, what="muted elsewhere")
    faces.expect_still(microphone, 5, box="ticked", microphone=True)

    time.sleep(0.6)  # each click past the double-click time since the last press
    microphone.click_box()
    wait_for("the source unmuted by the box", lambda: not mic.source_muted(server, "mic1"))
    faces.expect_face(microphone, 5, microphone=True, what="unmuted by the box")
    microphone.wheel(4)  # one notch up
    wait_for("the source at 30 % by the wheel", lambda: mic.source_percent(server, "mic1") == 30)
    faces.expect_face(microphone, 6, microphone=True, what="level 06 by the wheel")
    time.sleep(0.6)
    microphone.click_box()
    wait_for("the source muted by the box", lambda: mic.source_muted(server, "mic1"))
    faces.expect_face(microphone, 6, box="ticked", microphone=True, what="muted by the box")
    expect_sink_untouched(server, "after the microphone's changes")


def hover_text(microphone, expected):
    """Rests the pointer on the widget until its one tip says EXPECTED."""
    microphone.at(15, 2)
    seen = {}

    def says():
        tips = microphone.tips()
        seen["texts"] = [e2e_env.tip_text(tip) for tip in tips]
        return seen["texts"] == [expected]

    try:
        wait_for(f"the tip {expected!r}", says, timeout=15)
    except Failure as failure:
        raise Failure(f"{failure}; seen {seen.get('texts')}") from None
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
    wait_for("the tip to go", lambda: not microphone.tips())


def on_air(server, exe, config, widgets):
    """On air while a program records from the default source, off once it ends;
    the tip names the programs; muted and on air at once."""
    mic.start_server_with_sources(server)
    microphone = mic.Microphone(exe, config, cases.widget_env(server))
    widgets.append(microphone)
    faces.expect_face(microphone, 10, microphone=True)
    hover_text(microphone, "Mic1 — 50 %")
    tools = ["parecord"] + (["pw-record"] if server.name == "PipeWire" else [])
    for tool in tools:
        recording = mic.Recording(server, "mic1", tool, name="録音機")
        try:
            faces.expect_face(microphone, 10, microphone=True, on_air=True,
                              what=f"on air while {tool} records")
            program = "録音機" if tool == "parecord" else "pw-record"
            hover_text(microphone, f"Mic1 — 50 % — 録音中: {program}")
            server.pactl("set-source-mute", "mic1", "1")
            faces.expect_face(microphone, 10, box="ticked", microphone=True, on_air=True,
                              what=f"muted and on air while {tool} records")
            hover_text(microphone, f"Mic1 — 50 % (ミュート中) — 録音中: {program}")
            server.pactl("set-source-mute", "mic1", "0")
        finally:
            recording.close()
        faces.expect_face(microphone, 10, microphone=True, what=f"off air once {tool} ended")
    # Recording from another source is not this one's.
    mic.add_source(server, "mic2", description="Mic2")
    elsewhere = mic.Recording(server, "mic2")
    try:
        wait_for("the recording from mic2", lambda: "mic2" in mic.recordings(server).values())
        faces.expect_still(microphone, 10, microphone=True)
    finally:
        elsewhere.close()


def choose_an_input(server, exe, config, widgets):
    """A row of 入力元 makes its source the default and moves the recording from the
    old default there; a module's own stream stays on its source."""
    mic.start_server_with_sources(server, sources=("mic1", "mic2"))
    server.pactl("set-source-volume", "mic2", "25%")
    # A remap source of mic1 records from it through its module's own stream,
    # which stays. (Both servers move a program's recording to a new default
    # themselves, so the move is the server's and the widget's alike here.)
    remap = server.pactl("load-module", "module-remap-source", "source_name=remapped",
                         "master=mic1").stdout.strip()
    recording = mic.Recording(server, "mic1", name="会議")
    try:
        module = f"module {remap}"
        wait_for("the remap's and the program's streams on mic1",
                 lambda: mic.recordings(server).get(module) == "mic1" and
                 mic.recordings(server).get("会議") == "mic1")
        microphone = mic.Microphone(exe, config, cases.widget_env(server))
        widgets.append(microphone)
        faces.expect_face(microphone, 10, microphone=True, on_air=True)
        rows = mic.input_rows(server)
        time.sleep(0.6)
        microphone.menu(15, 2, mic.TO_INPUTS)
        wait_for("the inputs submenu", lambda: len(microphone.popups()) == 2)
        subprocess.run(["xdotool", "key", *(["Down"] * rows.index("mic2")), "Return"],
                       check=True)
        wait_for("the menu to close", lambda: not microphone.popups())
        wait_for("mic2 as the default source", lambda: mic.default_source(server) == "mic2")
        wait_for("the recording moved to mic2",
                 lambda: mic.recordings(server).get("会議") == "mic2")
        faces.expect_face(microphone, 5, microphone=True, on_air=True, what="mic2's level")
        time.sleep(0.5)  # the moves are asked for together: any other would show by now
        if mic.recordings(server).get(module) != "mic1":
            raise Failure(f"the remap source's stream moved: {mic.recordings(server)}")
        if server.default_sink() != "speakers":
            raise Failure(f"choosing an input changed the default sink: {server.default_sink()}")
        expect_sink_untouched(server, "after choosing an input")
    finally:
        recording.close()


CASES = [("open and close from the menu", open_and_close_from_the_menu),
         ("directly and only once", directly_and_only_once),
         ("own login entry", own_login_entry),
         ("level and mute both ways", level_and_mute_both_ways),
         ("on air", on_air),
         ("choose an input", choose_an_input)]

KINDS = (cases.Pulse, cases.PipeWire)


def run(exe):
    # SORAMI_MICROPHONE_CASES picks some, e.g. "PipeWire:own login entry".
    shard = [case for index, case in enumerate(
        (f"{kind.name}:{name}", kind, case) for kind in KINDS for name, case in CASES)
        if e2e_env.in_shard(index)]
    e2e_env.run_cases("SORAMI_MICROPHONE_CASES", [
        (name, lambda kind=kind, case=case: cases.with_server(kind, case, exe))
        for name, kind, case in shard])


def main():
    tools = ("xdotool", "import", "xprop", "pactl", "parecord", "pw-record",
             "desktop-file-validate") + sum((k.tools for k in KINDS), ())
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(None, tools),
                        failures=(Failure, FaceFailure))


if __name__ == "__main__":
    sys.exit(main())
