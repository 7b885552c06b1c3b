#!/usr/bin/env python3
"""The real sorami.exe under Wine as the microphone's widget: opened from the
output widget's menu and closed from it, started with its option, with its own
settings file and login entry, on the scripted audio endpoint's capture side
(tests/endpoint/): level and mute both ways, its muted face, "on air" while a
recording session is active, the inputs menu and the hover tip.

Usage: win32_microphone_test.py PATH_TO_SORAMI_EXE PATH_TO_SCRIPTED_ENDPOINT_DLL [CASE ...]

Needs what win32_coreaudio_test.py needs; exits 77 (skipped) without it. Each
case's world holds the speakers and two microphones; the two widgets of a case
share that world's directory, so a case that changes the world from outside
runs one widget only.
"""

import os
import signal
import subprocess
import sys
import time

import e2e_env
import faces
import scripted_endpoint as se
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure

SPEAKERS = "{0.0.0.00000000}.{speakers}"
USB_MIC = "{0.0.1.00000000}.{usb-mic}"
HEADSET = "{0.0.1.00000000}.{headset}"
SPEAKERS_NAME = "スピーカー (Scripted Audio)"
USB_MIC_NAME = "マイク (USB Audio)"
HEADSET_NAME = "ヘッドセット マイク"
ROLES = ["console", "multimedia", "communications"]
PAST_INPUT = 0.8  # past the hold after the user's last input: announcements show at once

SHOW_MICROPHONE = ("Down",) * 7 + ("Return",)  # ﾏｲｸも表示する, right after ログオン時に起動
MENU_ROW = 16  # a menu row's height at 96 dots per inch
SHOW_MICROPHONE_ROW = 6  # its row in the output's menu, above every separator
INPUTS = steps.OUTPUTS  # 入力元 ▶, where the output's menu has 出力先

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
APPROVED_KEY = RUN_KEY.replace(r"\Run", r"\Explorer\StartupApproved\Run")
OUTPUT_ENTRY = "Sorami"
MICROPHONE_ENTRY = "Sorami Microphone"


def world(mic_level=0.5, **options):
    return [se.Device(SPEAKERS, SPEAKERS_NAME, 0.5),
            se.Device(USB_MIC, USB_MIC_NAME, mic_level, flow="capture", **options),
            se.Device(HEADSET, HEADSET_NAME, 0.25, flow="capture")]


class Case:
    """One case's scripted world, its output widget and its microphone widget
    (both of one copy of sorami.exe)."""

    def __init__(self, exe, directory, endpoint):
        self.endpoint = endpoint
        self.output = d.Widget(exe, directory)
        self.microphone = d.Widget(exe, directory, microphone=True)

    def stop(self):
        self.microphone.stop()
        self.output.stop()
        # Whatever else the case's widgets started (a microphone widget in its
        # fatal box holds the one microphone's place for the next case).
        for window in d.visible_windows("--classname", "sorami"):
            words = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True,
                                   text=True).stdout.split()
            if words and words[-1].isdigit():
                try:
                    os.kill(int(words[-1]), signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def send(self, *commands):
        time.sleep(PAST_INPUT)
        return self.endpoint.send(*commands)

    def expect_written(self, id, level=None, muted=None, what=""):
        def holds(world):
            device = world.devices.get(id)
            return device and (level is None or abs(device.master - level / 20) < 0.003) and (
                muted is None or device.muted == muted)
        self.endpoint.wait(f"{what}: {id} at {level}, muted {muted}", holds)


def menu_mark(widget, row):
    """Opens WIDGET's menu, reads whether ROW shows a check mark, closes it."""
    time.sleep(steps.PAST_DOUBLE_CLICK)
    left, top, width, _ = widget.open_menu(*faces.BACKGROUND)[0]
    band = d.crop(d.grab_root(), left + 4, top + 3 + row * MENU_ROW, 12, MENU_ROW)
    d.run("xdotool", "key", "Escape")
    d.wait_for("the menu to close", lambda: not d.popups(), timeout=10)
    return any(pixel != band[0][0] for line in band for pixel in line)


def pick(widget, keys):
    time.sleep(steps.PAST_DOUBLE_CLICK)
    widget.open_menu(*faces.BACKGROUND)
    widget.menu_keys(*keys)


def expect_no_file(path, what):
    if os.path.exists(path):
        raise Failure(f"{what}: {os.path.basename(path)} was written: "
                      f"{open(path, encoding='latin-1').read()!r}")


def exit_microphone(widget):
    """The double-click exit of a microphone widget, started by the test or adopted."""
    time.sleep(steps.PAST_DOUBLE_CLICK)
    where = widget.position()
    widget.double_click(*faces.BACKGROUND)
    code = widget.wait_exit()
    if code not in (0, None):
        raise Failure(f"the microphone widget's exit ended with code {code}")
    return where


CASES, case = d.case_list()


@case
def the_menu_opens_the_microphone_widget_beside_and_unticking_closes_it(c):
    c.endpoint.write(world())
    c.output.start()
    faces.expect_face(c.output, 10)
    if menu_mark(c.output, SHOW_MICROPHONE_ROW):
        raise Failure("ﾏｲｸも表示する shows checked with no microphone widget running")
    pick(c.output, SHOW_MICROPHONE)
    c.microphone.adopt()
    left, top = c.output.position()
    d.wait_for(f"the microphone widget right beside the output's at {(left + d.SIZE, top)}",
               lambda: c.microphone.position() == (left + d.SIZE, top),
               seen=c.microphone.position)
    if c.microphone.geometry()[2:] != (d.SIZE, d.SIZE):
        raise Failure(f"the microphone widget is {c.microphone.geometry()[2:]}, not 32x32")
    expect_mic_face(c, 10, what="the microphone's face at its input's level 10")
    faces.expect_face(c.output, 10, what="the output's face as it was")
    if c.microphone.pid == c.output.proc.pid:
        raise Failure("the microphone widget's window belongs to the output's process")
    if not menu_mark(c.output, SHOW_MICROPHONE_ROW):
        raise Failure("ﾏｲｸも表示する shows unchecked while the microphone widget runs")

    # Unticked: it closes as its own exit does, writing its file and only its own.
    where = c.microphone.position()
    pick(c.output, SHOW_MICROPHONE)
    if c.microphone.wait_exit() is not None:
        raise Failure("the adopted widget gave an exit code")
    expect_no_file(c.output.ini, "after the microphone widget closed")
    steps.expect_position_in_twips(c.microphone.settings(), *where, "the microphone's file")
    if menu_mark(c.output, SHOW_MICROPHONE_ROW):
        raise Failure("ﾏｲｸも表示する shows checked after the microphone widget closed")
    mic_file = open(c.microphone.ini, "rb").read()
    steps.exit_by_double_click(c.output)
    c.output.settings()
    if open(c.microphone.ini, "rb").read() != mic_file:
        raise Failure("the output widget's exit changed the microphone's file")


@case
def at_the_screens_right_edge_it_opens_left_and_outlives_its_opener(c):
    c.endpoint.write(world())
    screen_w, _ = map(int, d.run("xdotool", "getdisplaygeometry").split())
    left, top = screen_w - d.SIZE, 200
    with open(c.output.ini, "w", encoding="latin-1", newline="\r\n") as f:
        f.write(f"[Data]\nX={left * d.TWIPS_PER_PIXEL}\nY={top * d.TWIPS_PER_PIXEL}\n")
    c.output.start()
    d.wait_for(f"the output widget at {(left, top)}", lambda: c.output.position() == (left, top),
               seen=c.output.position)
    pick(c.output, SHOW_MICROPHONE)
    c.microphone.adopt()
    d.wait_for(f"the microphone widget left of the output's at {(left - d.SIZE, top)}",
               lambda: c.microphone.position() == (left - d.SIZE, top),
               seen=c.microphone.position)
    expect_mic_face(c, 10)

    # A process of its own: the output's exit leaves it running, and the next
    # output widget's mark shows it, whoever started it.
    steps.exit_by_double_click(c.output)
    time.sleep(faces.PAST_A_POLL)
    if c.microphone.gone():
        raise Failure("the microphone widget ended with the output widget that opened it")
    expect_no_file(c.microphone.ini, "after the output widget's exit")
    c.output.start()
    if not menu_mark(c.output, SHOW_MICROPHONE_ROW):
        raise Failure("ﾏｲｸも表示する shows unchecked while a microphone widget runs")
    pick(c.output, SHOW_MICROPHONE)
    c.microphone.wait_exit()
    steps.expect_position_in_twips(c.microphone.settings(), left - d.SIZE, top,
                                   "the microphone's file")


@case
def a_microphone_widget_started_directly_runs_alone_with_its_own_settings_file(c):
    c.endpoint.write(world())
    # A place that is no place is ignored: the first start is centred.
    c.microphone.start({"SORAMI_BESIDE": "100,abc"})
    expect_mic_face(c, 10)
    left, top = c.microphone.position()
    screen_w, _ = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if left != (screen_w - d.SIZE) // 2:
        raise Failure(f"the microphone widget's first start is at {left},{top}, not centred")
    # A second one, by its option or through the menu of an output widget, ends at once.
    again = c.microphone.launch()
    try:
        code = again.wait(timeout=30)
    except Exception:
        again.kill()
        raise Failure("a second microphone widget did not end at once")
    if code != 0:
        raise Failure(f"a second microphone widget ended with {code}, not 0")
    if len(d.widget_windows(d.MICROPHONE_TITLE)) != 1:
        raise Failure(f"{len(d.widget_windows(d.MICROPHONE_TITLE))} microphone widgets show")
    expect_no_file(c.microphone.ini, "the second microphone process")

    where = exit_microphone(c.microphone)
    mic = c.microphone.settings()
    steps.expect_position_in_twips(mic, *where, "the microphone's file")
    expect_no_file(c.output.ini, "after the microphone widget's exit")

    # The output widget keeps its own file, and the microphone's stays as it was.
    c.output.start()
    steps.focus(c.output)
    steps.key("m")
    faces.expect_face(c.output, 10, box="ticked")
    pick(c.output, steps.SNAPSHOT)
    steps.exit_by_double_click(c.output)
    steps.expect_settings(c.output, {"VOLSTART": "ON", "VOLMUTE": "ON"}, "the output's file")
    if c.microphone.settings() != mic:
        raise Failure(f"the output's exit changed the microphone's file: {c.microphone.settings()}")

    # Started again, it stands where it stood, whatever its opener says.
    c.microphone.start({"SORAMI_BESIDE": "0,0"})
    d.wait_for(f"the microphone widget back at {where}", lambda: c.microphone.position() == where,
               seen=c.microphone.position)


@case
def each_widget_has_its_own_login_entry_and_leaves_the_others(c):
    exe = d.run("winepath", "-w", c.output.exe).strip()
    ours = {OUTPUT_ENTRY: f'"{exe}"', MICROPHONE_ENTRY: f'"{exe}" --microphone'}

    def entries():
        return {name: d.registry_value(RUN_KEY, name) for name in ours}

    def expect_entries(output, microphone, what):
        wanted = {OUTPUT_ENTRY: output, MICROPHONE_ENTRY: microphone}
        d.wait_for(f"{what}: the Run values {wanted}", lambda: entries() == wanted, seen=entries)

    c.endpoint.write(world())
    try:
        c.microphone.start()
        pick(c.microphone, steps.LOGIN)
        expect_entries(None, ours[MICROPHONE_ENTRY], "the microphone's pick")
        # Away from the centre, where the microphone widget stands.
        with open(c.output.ini, "w", encoding="latin-1", newline="\r\n") as f:
            f.write("[Data]\nX=1500\nY=1500\n")
        c.output.start()
        pick(c.output, steps.LOGIN)
        expect_entries(ours[OUTPUT_ENTRY], ours[MICROPHONE_ENTRY], "the output's pick")
        # Its Startup switch turned off: only its own item shows unchecked, and
        # a pick there turns on its own mark alone.
        off = "030000001779BD0117D9D101"
        for name in ours:
            d.set_registry_value(APPROVED_KEY, name, off, kind="REG_BINARY")
        pick(c.microphone, steps.LOGIN)
        d.wait_for("the microphone's mark on again and the output's left off",
                   lambda: (d.registry_value(APPROVED_KEY, MICROPHONE_ENTRY),
                            d.registry_value(APPROVED_KEY, OUTPUT_ENTRY)) ==
                   ("020000000000000000000000", off))
        expect_entries(ours[OUTPUT_ENTRY], ours[MICROPHONE_ENTRY], "the microphone's mark")
        pick(c.output, steps.LOGIN)  # unchecked while its mark is off: the pick turns it on
        d.wait_for("the output's mark on again", lambda: d.registry_value(
            APPROVED_KEY, OUTPUT_ENTRY) == "020000000000000000000000")
        pick(c.output, steps.LOGIN)
        expect_entries(None, ours[MICROPHONE_ENTRY], "the output's second pick")
        pick(c.microphone, steps.LOGIN)
        expect_entries(None, None, "the microphone's second pick")
        for widget in (c.microphone, c.output):
            if any(key.upper().startswith(("LOG", "RUN", "AUTO")) for key in
                   (widget.settings() if os.path.exists(widget.ini) else {})):
                raise Failure(f"a settings file holds the login state: {widget.settings()}")
    finally:
        for name in ours:
            d.set_registry_value(RUN_KEY, name, None)
            d.set_registry_value(APPROVED_KEY, name, None)


# --- The capture side: one microphone widget on the world, nothing else.


def expect_mic_face(c, level, box="empty", on_air=False, what=None):
    faces.expect_face(c.microphone, level, box=box, microphone=True, on_air=on_air, what=what)


@case
def level_and_mute_both_ways_and_the_muted_face(c):
    c.endpoint.write(world(0.5))
    c.microphone.start()
    expect_mic_face(c, 10)

    c.send(("volume", USB_MIC, "0.75"))
    expect_mic_face(c, 15, what="level 15 from another program")
    steps.focus(c.microphone)
    c.microphone.wheel(-1, -1, -1, -1, -1)
    c.expect_written(USB_MIC, 10, what="five notches down")
    expect_mic_face(c, 10, what="level 10 after the wheel")
    if c.endpoint.world().devices[SPEAKERS].master != 0.5:
        raise Failure(f"the microphone widget wrote the speakers: {c.endpoint.world()}")

    c.send(("mute", USB_MIC, "1"))
    expect_mic_face(c, 10, box="ticked", what="the muted face from another program")
    steps.focus(c.microphone)
    steps.key("m")
    c.expect_written(USB_MIC, 10, muted=False, what="M")
    expect_mic_face(c, 10, what="the unmuted face after M")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.microphone.click(*faces.MUTE_BOX)
    c.expect_written(USB_MIC, 10, muted=True, what="the mute box")
    expect_mic_face(c, 10, box="ticked", what="the muted face after the mute box")
    c.send(("mute", USB_MIC, "0"))
    expect_mic_face(c, 10, what="the unmuted face from another program")
    faces.expect_still(c.microphone, 10, microphone=True)


@case
def on_air_while_a_recording_session_is_active_and_the_tip_names_the_programs(c):
    c.endpoint.write(world(0.5))
    c.microphone.start()
    expect_mic_face(c, 10)
    c.endpoint.wait("the microphone widget to listen to sessions",
                    lambda world: world.count("session_notifications") > 0)

    c.send(*se.start_session("rec1", USB_MIC, "Voice Recorder"))
    expect_mic_face(c, 10, on_air=True, what="on air once a session records")
    steps.rest_on(c.microphone, *faces.BACKGROUND)
    steps.expect_tip(c.microphone, "録音中: Voice Recorder")
    c.send(*se.start_session("rec2", USB_MIC, "Meeting"))
    steps.expect_tip(c.microphone, "録音中: Voice Recorder, Meeting")
    # A session on another input, or an inactive one, records nothing from this one.
    c.send(*se.start_session("other", HEADSET, "Elsewhere"))
    c.send(se.session_state("rec1", False))
    steps.expect_tip(c.microphone, "録音中: Meeting")
    c.send(se.end_session("rec2"))
    expect_mic_face(c, 10, what="off air once no session records")
    steps.expect_tip(c.microphone, f"{USB_MIC_NAME} — 50 %")
    c.send(se.session_state("rec1", True))
    expect_mic_face(c, 10, on_air=True, what="on air again")
    c.send(("mute", USB_MIC, "1"))
    expect_mic_face(c, 10, box="ticked", on_air=True, what="muted and on air")
    steps.expect_tip(c.microphone, f"{USB_MIC_NAME} — 50 % (ミュート中) — 録音中: Voice Recorder")


@case
def a_choice_in_the_inputs_menu_sets_every_role_of_the_capture_default(c):
    c.endpoint.write(world(0.5))
    c.microphone.start()
    c.endpoint.wait("the microphone widget to read its input",
                    lambda world: world.count("activations") > 0)
    time.sleep(faces.PAST_A_POLL)
    pick(c.microphone, INPUTS + ("Down", "Return"))
    chosen = c.endpoint.wait("SetDefaultEndpoint for every role",
                             lambda world: len(world.set_defaults()) >= 3)
    if chosen.set_defaults() != [(HEADSET, role) for role in ROLES]:
        raise Failure(f"the choice set {chosen.set_defaults()}, not the headset for {ROLES}")
    if chosen.default("render") != SPEAKERS:
        raise Failure(f"the choice of an input moved the output: {chosen}")
    expect_mic_face(c, 5, what="level 05 of the chosen input")
    steps.focus(c.microphone)
    c.microphone.wheel(+1)
    c.expect_written(HEADSET, 6, what="a notch on the chosen input")


def run(exe, dll, *chosen):
    dll = os.path.abspath(dll)
    se.Endpoint.register(dll)

    def start(directory):
        endpoint = se.Endpoint(dll, os.path.join(directory, "endpoint"))
        os.environ.update(endpoint.environment())  # what the widgets' Wine processes inherit
        c = Case(exe, directory, endpoint)
        return c, c

    return d.run_cases(CASES, chosen, start)


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more="*")


if __name__ == "__main__":
    sys.exit(main())
