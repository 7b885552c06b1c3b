#!/usr/bin/env python3
"""The real sorami.exe under Wine on its Core Audio path, against the scripted
audio endpoint (tests/endpoint/), driven with xdotool and checked by pixels.

Usage: win32_coreaudio_test.py PATH_TO_SORAMI_EXE PATH_TO_SCRIPTED_ENDPOINT_DLL [CASE ...]

The DLL is registered in this test's Wine prefix as the device enumerator's
and the policy configuration's server; each case scripts a world of its own
(devices, defaults, volumes, the audio service), changes it from outside the
widget as other programs and the system would, and reads back what the widget
wrote. Needs what win32_widget_test.py needs; exits 77 (skipped) without it.
"""

import os
import sys
import time

import e2e_env
import faces
import scripted_endpoint as se
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure

SPEAKERS = "{0.0.0.00000000}.{speakers}"
HEADPHONES = "{0.0.0.00000000}.{headphones}"
USB = "{0.0.0.00000000}.{usb}"
MIC = "{0.0.1.00000000}.{mic}"
SPEAKERS_NAME = "スピーカー (Scripted Audio)"
HEADPHONES_NAME = "ヘッドホン (USB Audio)"
USB_NAME = "USB スピーカー"

# Past the hold after the user's last input, so that an announcement is taken
# at once rather than at the next poll.
PAST_INPUT = 0.8
MUTE_AT_EXIT = ("Down",) * 4 + ("Return",)  # 終了時にﾐｭｰﾄにする
MENU_ROW = 16  # the height of an outputs row at 96 dots per inch
ROLES = ["console", "multimedia", "communications"]

art = faces.art


def speakers(master=0.5, **options):
    return se.Device(SPEAKERS, SPEAKERS_NAME, master, **options)


def headphones(master=0.25, **options):
    return se.Device(HEADPHONES, HEADPHONES_NAME, master, **options)


def shown_level(widget):
    """The level the glyph shows, or None."""
    glyph = faces.region(widget.face(), 21, 21, 9, 8)
    return next((level for level, picture in enumerate(art.glyphs) if picture == glyph), None)


class Case:
    """One case's widget and scripted world."""

    def __init__(self, widget, endpoint):
        self.widget, self.endpoint = widget, endpoint

    def start(self, devices, level, box="empty", **world):
        self.endpoint.write(devices, **world)
        self.widget.start()
        faces.expect_face(self.widget, level, box=box)

    def send(self, *commands):
        return self.endpoint.send(*commands)

    def outside(self, *commands):
        """An outside change, past the hold of the widget's last input."""
        time.sleep(PAST_INPUT)
        return self.send(*commands)

    def device(self, id):
        found = self.endpoint.world().devices.get(id)
        if not found:
            raise Failure(f"no device {id} in {self.endpoint.world()}")
        return found

    def expect_written(self, id, level, balance=None, muted=None, what=""):
        """Waits until the device holds LEVEL's scalar (and the mute), its balance kept."""
        def holds(world):
            device = world.devices.get(id)
            return device and abs(device.master - level / 20) < 0.003 and (
                muted is None or device.muted == muted) and (
                balance is None or all(abs(a - b) < 0.002 for a, b in zip(device.balance,
                                                                           balance)))
        mute = "" if muted is None else (", muted" if muted else ", unmuted")
        kept = f", balance {balance}" if balance else ""
        self.endpoint.wait(f"{what or 'the write'}: {id} at {level / 20:.2f}{mute}{kept}", holds)

    def expect_announced(self, what):
        """The change was read while the widget handled its announcement: shown at
        once, not at the next poll (which may also read it, and first)."""
        causes = {}

        def announced(world):
            causes["seen"] = world.seen
            return "announcement" in world.seen.split(",")

        if not e2e_env.poll_until(lambda: announced(self.endpoint.world()), 10):
            raise Failure(f"{what} was read only by {causes['seen'] or 'nothing'}, never at "
                          "its announcement")

    def expect_alive(self, what):
        if self.widget.proc.poll() is not None:
            raise Failure(f"sorami.exe ended with {self.widget.proc.returncode} {what}")
        if d.popups():
            raise Failure(f"a window other than the widget showed {what}: {d.popups()}")
        self.widget.geometry()

    # --- The outputs submenu.

    def open_outputs(self):
        time.sleep(steps.PAST_DOUBLE_CLICK)
        self.widget.open_menu(*faces.BACKGROUND)
        for key in steps.OUTPUTS:
            before = len(d.popups())
            d.run("xdotool", "key", key)
            if key == "Right":
                d.wait_for("the outputs submenu", lambda: len(d.popups()) > before, timeout=10)
            else:
                time.sleep(0.2)
        return max(d.popups(), key=lambda where: where[0])

    def outputs(self, count, what):
        """Opens the submenu, checks that it holds COUNT enabled rows, closes it;
        returns the marked rows and each row's text pixels (the first row is the
        selected one)."""
        left, top, width, height = self.open_outputs()
        if (height - 6) != count * MENU_ROW:
            d.run("xdotool", "key", "Escape", "Escape", "Escape")
            raise Failure(f"{what}: the outputs submenu is {height} pixels high, not the "
                          f"{count * MENU_ROW + 6} of {count} rows")

        def bands():
            rows = d.crop(d.grab_root(), left, top, width, height)
            return [rows[3 + row * MENU_ROW:3 + (row + 1) * MENU_ROW] for row in range(count)]

        def enabled(row, band):
            # Black text, white on the selected (first) row; a greyed row has neither.
            ink = (255, 255, 255) if row == 0 else (0, 0, 0)
            return any(ink in line[18:width - 4] for line in band)

        last = {}

        def drawn():
            last["bands"] = bands()
            return all(enabled(row, band) for row, band in enumerate(last["bands"]))

        shown = e2e_env.poll_until(drawn, 5)
        d.run("xdotool", "key", "Escape", "Escape", "Escape")
        d.wait_for("the menu to close", lambda: not d.popups(), timeout=10)
        if not shown:
            dull = [row for row, band in enumerate(last["bands"]) if not enabled(row, band)]
            raise Failure(f"{what}: rows {dull} of the outputs submenu are not drawn enabled")
        marked, texts = [], []
        for row, band in enumerate(last["bands"]):
            mark = [line[4:16] for line in band]
            if any(pixel != mark[0][0] for line in mark for pixel in line):
                marked.append(row)
            texts.append([line[18:width - 4] for line in band])
        return marked, texts

    def choose_output(self, row):
        self.open_outputs()
        d.run("xdotool", "key", *(["Down"] * row), "Return")
        d.wait_for("the menu to close", lambda: not d.popups(), timeout=10)


CASES, case = d.case_list()


@case
def core_audio_is_the_driver_with_the_endpoint_and_winmm_without(c):
    # Wine's own enumerator refuses writes: winmm, and the scripted world is never reached.
    se.Endpoint.restore_wines_own()
    try:
        c.start([speakers(0.5)], 20)
        steps.focus(c.widget)
        c.widget.wheel(-1)
        faces.expect_face(c.widget, 19, what="level 19 from a wheel notch on Wine's own stack")
        faces.expect_still(c.widget, 19)
        if c.endpoint.world().counts:
            raise Failure(f"the widget reached the scripted endpoint through Wine's own "
                          f"registration: {c.endpoint.world()}")
        steps.exit_by_double_click(c.widget)
    finally:
        se.Endpoint.register(c.endpoint.dll)
    c.start([speakers(0.5)], 10)
    steps.focus(c.widget)
    c.widget.wheel(-1)
    faces.expect_face(c.widget, 9)
    c.expect_written(SPEAKERS, 9, what="a wheel notch on Core Audio")
    # The endpoint volume and the outputs list follow the devices together.
    world = c.endpoint.world()
    if (world.count("enumerators"), world.count("listeners")) != (1, 1):
        raise Failure(f"the widget holds {world.count('enumerators')} device enumerators with "
                      f"{world.count('listeners')} listeners, not one with one")


@case
def wheel_drag_middle_click_keys_and_mute_box_write_the_endpoint_keeping_its_balance(c):
    balance = (1.0, 0.6)
    c.start([speakers(0.5, balance=balance)], 10)
    steps.focus(c.widget)
    c.widget.wheel(-1)
    faces.expect_face(c.widget, 9)
    c.expect_written(SPEAKERS, 9, balance, what="a wheel notch")

    # The knob's top is 24 minus the level; gripped three rows below it.
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.drag(10, 24 - 9 + 3, [(0, -1)] * 5)
    faces.expect_face(c.widget, 14, what="level 14 after a drag five pixels up")
    c.expect_written(SPEAKERS, 14, balance, what="a drag")

    # A volume between two levels, snapped to the shown one by the middle button.
    c.outside(("volume", SPEAKERS, "0.53"))
    shown = d.wait_for("the glyph of level 10 or 11", lambda: (
        level if (level := shown_level(c.widget)) in (10, 11) else None),
        seen=lambda: shown_level(c.widget))
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.click(*faces.BACKGROUND, button=2)
    c.expect_written(SPEAKERS, shown, balance, what="the middle button")

    steps.focus(c.widget)
    for key, level in (("Up", shown + 1), ("Down", shown), ("Down", shown - 1)):
        steps.key(key)
        faces.expect_face(c.widget, level, what=f"level {level:02d} after {key}")
        c.expect_written(SPEAKERS, level, balance, what=key)
    steps.key("m")
    faces.expect_face(c.widget, shown - 1, box="ticked", what="the ticked box after M")
    c.expect_written(SPEAKERS, shown - 1, balance, muted=True, what="M")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.click(*faces.MUTE_BOX)
    faces.expect_face(c.widget, shown - 1, what="the empty box after a click")
    c.expect_written(SPEAKERS, shown - 1, balance, muted=False, what="the mute box")
    faces.expect_still(c.widget, shown - 1)


@case
def an_outside_change_shows_at_once_and_the_widgets_own_writes_are_not_echoed(c):
    c.start([speakers(0.5)], 10)
    c.outside(("volume", SPEAKERS, "0.75"))
    faces.expect_face(c.widget, 15, what="level 15 from another program's change")
    c.expect_announced("another program's volume change")
    c.outside(("mute", SPEAKERS, "1"))
    faces.expect_face(c.widget, 15, box="ticked", what="the ticked box from another program")
    c.expect_announced("another program's mute")
    c.outside(("mute", SPEAKERS, "0"))
    faces.expect_face(c.widget, 15, what="the empty box from another program")

    # The system tells the widget of its own writes too, with its own context:
    # a wheel, the mute box and a drag.
    steps.focus(c.widget)
    before = c.endpoint.world()
    c.widget.wheel(-1, -1)
    faces.expect_face(c.widget, 13)
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.click(*faces.MUTE_BOX)
    faces.expect_face(c.widget, 13, box="ticked")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.drag(10, 24 - 13 + 3, [(0, 1)] * 3)
    faces.expect_face(c.widget, 10, box="ticked", what="level 10 after a drag three pixels down")

    def writes(world):
        return world.count("volume_writes") + world.count("mute_writes")

    c.endpoint.wait("the system to tell of each of the widget's own writes",
                    lambda world: world.count("told_own") - before.count("told_own") ==
                    writes(world) - writes(before) >= 6)
    time.sleep(faces.PAST_A_POLL)
    after = c.endpoint.world()
    if after.count("announced") != before.count("announced"):
        raise Failure(f"the widget's own writes were announced back to it "
                      f"{after.count('announced') - before.count('announced')} times")
    if after.count("told_outside") <= 0:
        raise Failure("no outside change was told to the widget at all")


@case
def the_widget_follows_a_new_default_an_unplugged_one_and_none_until_one_comes_back(c):
    c.start([speakers(0.5), headphones(0.25)], 10)
    c.outside(("default", HEADPHONES))
    faces.expect_face(c.widget, 5, what="level 05 of the new default")
    c.expect_announced("the new default")
    steps.focus(c.widget)
    c.widget.wheel(+1)
    faces.expect_face(c.widget, 6)
    c.expect_written(HEADPHONES, 6, what="a notch on the new default")
    if c.device(SPEAKERS).master != 0.5:
        raise Failure(f"the old default changed: {c.device(SPEAKERS)}")

    c.outside(("state", HEADPHONES, "unplugged"))
    faces.expect_face(c.widget, 10, what="level 10 of the speakers after the headphones went")
    steps.focus(c.widget)
    c.widget.wheel(-1)
    c.expect_written(SPEAKERS, 9, what="a notch after the unplugging")

    c.outside(("remove", SPEAKERS))
    if c.endpoint.world().default():
        raise Failure(f"a default is left: {c.endpoint.world()}")
    writes = notch_with_nowhere_to_write(c, "with no output at all")
    if c.endpoint.world().count("volume_writes") != writes:
        raise Failure("a write reached an endpoint with no output present")

    c.outside(("add", USB, USB_NAME))
    faces.expect_face(c.widget, 20, what="level 20 of the output that came")
    c.outside(("volume", USB, "0.6"))
    faces.expect_face(c.widget, 12, what="level 12 from another program on the new output")
    c.expect_announced("a change on the output that came back")
    steps.focus(c.widget)
    c.widget.wheel(-1)
    c.expect_written(USB, 11, what="a notch on the output that came back")


def notch_with_nowhere_to_write(c, context):
    """A wheel notch while no endpoint can take it: the widget lives through it.
    Gives the endpoint's count of volume writes from before the notch."""
    time.sleep(2 * faces.PAST_A_POLL)
    c.expect_alive(context)
    writes = c.endpoint.world().count("volume_writes")
    steps.focus(c.widget)
    c.widget.wheel(-1)
    time.sleep(faces.PAST_A_POLL)
    c.expect_alive(f"after a notch {context}")
    return writes


@case
def the_widget_comes_through_an_invalidated_endpoint_and_a_restart_of_the_audio_service(c):
    c.start([speakers(0.5)], 10)
    activations = c.endpoint.world().count("activations")
    c.outside(("invalidate", SPEAKERS))
    c.endpoint.wait("the widget to activate the endpoint again",
                    lambda world: world.count("activations") > activations)
    c.outside(("volume", SPEAKERS, "0.7"))
    faces.expect_face(c.widget, 14, what="level 14 after the endpoint was invalidated")
    c.expect_announced("a change after the invalidation")

    c.outside(("service", "stop"))
    writes = notch_with_nowhere_to_write(c, "while the audio service is stopped")
    activations = c.endpoint.world().count("activations")
    c.send(("service", "start"))
    c.endpoint.wait("the widget to activate the endpoint of the restarted service",
                    lambda world: world.count("activations") > activations, timeout=20)
    faces.expect_face(c.widget, 14, what="level 14 read again after the restart")
    if c.endpoint.world().count("volume_writes") != writes:
        raise Failure("a write reached the endpoint while its service was stopped")
    c.outside(("volume", SPEAKERS, "0.4"))
    faces.expect_face(c.widget, 8, what="level 08 from another program after the restart")
    c.expect_announced("a change after the restart")
    steps.focus(c.widget)
    c.widget.wheel(-1)
    c.expect_written(SPEAKERS, 7, what="a notch after the restart")
    c.expect_alive("at the end")


def expect_marked(c, count, row, what):
    marked, texts = c.outputs(count, what)
    if marked != [row]:
        raise Failure(f"{what}: the marked rows are {marked}, not [{row}]")
    return texts


@case
def the_outputs_menu_lists_the_endpoints_and_a_choice_sets_every_role(c):
    c.start([speakers(0.5), headphones(0.25),
             se.Device("{0.0.0.00000000}.{off}", "Disabled", state="disabled"),
             se.Device("{0.0.1.00000000}.{mic}", "Mic", flow="capture")], 10)
    expect_marked(c, 2, 0, "the first opening")  # the disabled output and the microphone left out
    c.choose_output(1)
    world = c.endpoint.wait("SetDefaultEndpoint for every role",
                            lambda world: len(world.set_defaults()) >= 3)
    if world.set_defaults() != [(HEADPHONES, role) for role in ROLES]:
        raise Failure(f"the choice set {world.set_defaults()}, not the headphones for "
                      f"{ROLES}")
    faces.expect_face(c.widget, 5, what="level 05 of the chosen output")
    expect_marked(c, 2, 1, "after the choice")
    steps.focus(c.widget)
    c.widget.wheel(+1)
    c.expect_written(HEADPHONES, 6, what="a notch on the chosen output")


@case
def a_chosen_output_shows_at_once(c):
    c.start([speakers(0.5), headphones(0.25)], 10)
    c.choose_output(1)
    faces.expect_face(c.widget, 5, what="level 05 of the chosen output")
    c.endpoint.wait("the widget to read the chosen output", lambda world: world.seen)
    time.sleep(faces.PAST_A_POLL)
    # Read by the poll, it would have waited half a second after the choice,
    # as announcements after the user's input do.
    if c.endpoint.world().seen == "poll":
        raise Failure("the chosen output's level was read only by the next poll, "
                      "about half a second after the choice")


@case
def a_refused_choice_leaves_the_mark_on_the_real_default(c):
    c.start([speakers(0.5), headphones(0.25)], 10, refuse_default=True)
    c.choose_output(1)
    c.endpoint.wait("the refused SetDefaultEndpoint", lambda world: world.set_defaults())
    faces.expect_still(c.widget, 10)
    expect_marked(c, 2, 0, "after the refused choice")
    if c.endpoint.world().default() != SPEAKERS:
        raise Failure(f"the default moved: {c.endpoint.world()}")


def same_text(a, b):
    """Two rows' text pixels alike, as far as the narrower submenu reaches."""
    width = min(len(a[0]), len(b[0]))
    return [line[:width] for line in a] == [line[:width] for line in b]


@case
def outputs_added_removed_or_renamed_while_the_menu_is_closed_show_at_its_next_opening(c):
    c.start([speakers(0.5), headphones(0.25)], 10)
    first = expect_marked(c, 2, 0, "the first opening")
    c.outside(("add", USB, USB_NAME))
    added = expect_marked(c, 3, 0, "after an output was added")
    # Each row shows its device's name, in the system's order: names swapped, rows swapped.
    c.outside(("rename", HEADPHONES, USB_NAME), ("rename", USB, HEADPHONES_NAME))
    swapped = expect_marked(c, 3, 0, "after two outputs swapped their names")
    if not (same_text(swapped[1], added[2]) and same_text(swapped[2], added[1])):
        raise Failure("the rows did not swap with their outputs' names")
    c.outside(("rename", HEADPHONES, HEADPHONES_NAME), ("rename", USB, USB_NAME))
    c.outside(("remove", HEADPHONES))
    removed = expect_marked(c, 2, 0, "after the headphones were removed")
    if not same_text(removed[1], added[2]):
        raise Failure("after the removal the second row is not the added output's")
    c.outside(("rename", SPEAKERS, "Renamed"))
    renamed = expect_marked(c, 2, 0, "after the speakers were renamed")
    if same_text(renamed[0], first[0]):
        raise Failure("the renamed output's row shows its old name")
    c.outside(("rename", SPEAKERS, SPEAKERS_NAME))
    again = expect_marked(c, 2, 0, "after the old name came back")
    if not same_text(again[0], first[0]):
        raise Failure("the name given back is not drawn as it first was")
    c.expect_alive("at the end")


@case
def a_device_change_during_the_start_is_announced(c):
    # Made by the system as the widget first reads the volume, after its
    # device listener started and before its window is told of changes.
    c.endpoint.write([speakers(0.5), headphones(0.25)])
    path = c.endpoint.directory / "state.txt"
    path.write_text(path.read_text(encoding="utf-8") +
                    f"armed\tadd\t{USB}\t{USB_NAME}\narmed\tdefault\t{HEADPHONES}\n",
                    encoding="utf-8")
    c.widget.start()
    c.endpoint.wait("the armed changes made", lambda world: USB in world.devices)
    faces.expect_face(c.widget, 5, what="level 05 of the default that changed during the start")
    expect_marked(c, 3, 1, "after changes during the start")


@case
def the_hover_tip_names_the_endpoint_and_follows_a_rename_and_a_new_default(c):
    c.start([speakers(0.5), headphones(0.25)], 10)
    steps.rest_on(c.widget, *faces.BACKGROUND)
    steps.expect_tip(c.widget, f"{SPEAKERS_NAME} — 50 %")
    c.send(("rename", SPEAKERS, "Renamed スピーカー"))
    steps.expect_tip(c.widget, "Renamed スピーカー — 50 %")
    c.send(("default", HEADPHONES))
    steps.expect_tip(c.widget, f"{HEADPHONES_NAME} — 25 %")
    c.send(("mute", HEADPHONES, "1"))
    steps.expect_tip(c.widget, f"{HEADPHONES_NAME} — 25 % (ミュート中)")


@case
def mute_at_exit_and_the_start_volume_act_on_the_endpoint(c):
    c.start([speakers(0.5)], 10)
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.open_menu(*faces.BACKGROUND)
    c.widget.menu_keys(*MUTE_AT_EXIT)
    steps.exit_by_double_click(c.widget)
    if not c.device(SPEAKERS).muted:
        raise Failure(f"the exit did not mute the endpoint: {c.device(SPEAKERS)}")

    # Mute at exit off again; the present volume and mute kept for the next start.
    c.start([speakers(0.35)], 7)
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.open_menu(*faces.BACKGROUND)
    c.widget.menu_keys(*MUTE_AT_EXIT)
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.click(*faces.MUTE_BOX)
    c.expect_written(SPEAKERS, 7, muted=True, what="the mute box")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    c.widget.open_menu(*faces.BACKGROUND)
    c.widget.menu_keys(*steps.SNAPSHOT)
    steps.exit_by_double_click(c.widget)
    steps.expect_settings(c.widget, {"VOLSTART": "ON", "VOLLEVEL": "07", "VOLMUTE": "ON",
                                 "VOLMUTE_E": "OFF"}, "after the snapshot")
    c.start([speakers(1.0)], 7, box="ticked")
    c.expect_written(SPEAKERS, 7, muted=True, what="the start's stored volume and mute")


@case
def the_output_widget_leaves_the_inputs_and_their_recordings_alone(c):
    mic = se.Device(MIC, "マイク (USB)", 0.3, balance=(1.0,), flow="capture")
    early = se.Session("{early}", MIC, "active", 0, "Early")
    c.start([speakers(0.5), mic], 10, sessions=[early])
    c.send(*se.start_session("{rec}", MIC, name="Recorder"))
    c.send(("volume", MIC, "0.9"), ("mute", MIC, "1"), ("default", MIC))
    faces.expect_still(c.widget, 10)
    world = c.endpoint.world()
    if [s.name for s in world.active_sessions(MIC)] != ["Early", "Recorder"]:
        raise Failure(f"the recordings are not as started: {world}")
    if world.default("capture") != MIC or world.count("session_managers"):
        raise Failure(f"the output's widget holds the input's sessions: {world}")
    steps.focus(c.widget)
    c.widget.wheel(-1)
    c.expect_written(SPEAKERS, 9, what="a notch beside an input")
    if (c.device(MIC).master, c.device(MIC).muted) != (0.9, True):
        raise Failure(f"the input changed with the output: {c.device(MIC)}")
    world = c.send(se.session_state("{early}", False), se.end_session("{rec}"))
    if world.active_sessions() or list(world.sessions) != ["{early}"]:
        raise Failure(f"the sessions did not end as told: {world}")


def run(exe, dll, *chosen):
    dll = os.path.abspath(dll)
    se.Endpoint.register(dll)
    if se.Endpoint.registered_server() != se.windows_path(dll):
        raise Failure(f"the prefix names {se.Endpoint.registered_server()!r} as the enumerator")

    def start(directory):
        endpoint = se.Endpoint(dll, os.path.join(directory, "endpoint"))
        os.environ.update(endpoint.environment())  # what the widget's Wine process inherits
        widget = d.Widget(exe, directory)
        return widget, Case(widget, endpoint)

    return d.run_cases(CASES, chosen, start)


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more="*")


if __name__ == "__main__":
    sys.exit(main())
