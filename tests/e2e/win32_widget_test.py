#!/usr/bin/env python3
"""The real sorami.exe under Wine, in an X display, driven with xdotool.

Usage: win32_widget_test.py PATH_TO_SORAMI_EXE [CASE ...]

Each case runs a fresh copy of the executable in its own directory, so the
sorami.ini beside it is the case's own, and checks the widget by its pixels
(against the pixel maps in shell/art/) and by that file. Wine's winmm mixer is
the program's own share of the sound, not the sink's volume, so the level is
read from the face: the glyph shows it and the knob's top is 24 minus it.
Needs DISPLAY, WINEPREFIX (private_env.py gives both), xdotool and
ImageMagick; exits 77 (skipped) without them. A failing case leaves its
directory and a screenshot behind and prints their paths.
"""

import os
import subprocess
import sys
import time

import e2e_env
import win32_driver as d
from faces import BACKGROUND, GLYPH, MUTE_BOX, expect_face, expect_still
from win32_about_box import (ABOUT_OK, expect_about_box_closed,
                             expect_about_box_holds_its_contents, open_about_box)
from win32_driver import Failure, Skip
from win32_steps import (HOVER, LOGIN, OUTPUTS, PAST_DOUBLE_CLICK, SESSION_DESKTOP_KEY,
                         SMALL_KNOB, SNAPSHOT, exit_by_double_click, expect_position_in_twips,
                         expect_settings, expect_tip, focus, key, rest_on)


def move_by(widget, grip, dx, dy, steps=4, holding=None):
    """Drags the face at grip by (dx, dy) and checks that the window follows the
    pointer while the button is still down, and stays there after the release."""
    left, top = widget.position()
    target = (left + dx, top + dy)

    def follows():
        d.wait_for(f"the widget dragged at {grip} to follow the pointer from {(left, top)} "
                   f"to {target} before the release",
                   lambda: widget.position() == target, seen=widget.position)
        if holding:
            holding()

    time.sleep(PAST_DOUBLE_CLICK)
    widget.drag(*grip, [(dx // steps, dy // steps)] * steps, holding=follows)
    time.sleep(0.3)
    if widget.position() != target:
        raise Failure(f"after the release the widget moved on from {target} to "
                      f"{widget.position()}")
    return target


CASES, case = d.case_list()


@case
def first_start_is_centred_with_the_large_knob_and_exits_by_double_click(widget):
    widget.start()
    left, top, width, height = widget.geometry()
    screen_w, screen_h = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if (width, height) != (d.SIZE, d.SIZE):
        raise Failure(f"expected a {d.SIZE}x{d.SIZE} window, seen {width}x{height}")
    if left != (screen_w - d.SIZE) // 2:
        raise Failure(f"expected left edge {(screen_w - d.SIZE) // 2} (centred), seen {left}")
    # Centred on the work area height, which counts a caption's height more or
    # less than the screen's (under Wine without a window manager, 383 on 768).
    middle = (screen_h - d.SIZE) // 2
    if abs(top - middle) > d.SIZE:
        raise Failure(f"expected the top edge within {d.SIZE} of {middle}, seen {top}")
    # A fresh mixer is at full volume: level 20, knob top 4, glyph "20".
    expect_face(widget, 20)
    where = exit_by_double_click(widget)
    settings = expect_settings(widget, {"BARSIZE": "Large", "VOLMUTE_E": "OFF",
                                        "ACTIVE_W": "OFF"}, "after the first exit")
    for key in ("VOLSTART", "VOLLEVEL", "VOLMUTE"):
        if key in settings:
            raise Failure(f"after the first exit expected no {key}, seen {settings[key]!r}")
    expect_position_in_twips(settings, *where, "after the first exit")


@case
def each_wheel_notch_moves_one_level(widget):
    widget.start()
    expect_face(widget, 20)
    focus(widget)
    widget.wheel(-1, -1)
    expect_face(widget, 18, what="level 18 after two notches toward the user")
    widget.wheel(+1)
    expect_face(widget, 19, what="level 19 after one notch away from the user")
    expect_still(widget, 19)


@case
def knob_drag_follows_the_pointer_and_stops_at_the_track_ends(widget):
    widget.start()
    expect_face(widget, 20)
    left, top = widget.position()
    grip = top + 4 + 3  # inside the knob at level 20, three rows below its top
    d.pointer_to(left + 10, grip)
    d.run("xdotool", "mousedown", "1")
    try:
        # The knob keeps its grip on the pointer; beyond the window the capture holds.
        for pointer_y, level in ((grip + 5, 15), (grip + 200, 0), (grip - 200, 20),
                                 (grip + 7, 13)):
            d.pointer_to(left + 10, pointer_y)
            expect_face(widget, level, what=f"level {level:02d} with the pointer at "
                        f"{pointer_y - grip:+d} from the press")
    finally:
        d.run("xdotool", "mouseup", "1")
    expect_still(widget, 13)


@case
def mute_box_click_mutes_and_unmutes(widget):
    widget.start()
    expect_face(widget, 20)
    widget.click(*MUTE_BOX)
    expect_face(widget, 20, box="ticked", what="the ticked box after a click on the empty one")
    expect_still(widget, 20, box="ticked")
    time.sleep(PAST_DOUBLE_CLICK)
    widget.click(*MUTE_BOX)
    expect_face(widget, 20, box="empty", what="the empty box after a click on the ticked one")
    expect_still(widget, 20, box="empty")


@case
def present_volume_command_writes_level_and_mute(widget):
    widget.start()
    expect_face(widget, 20)
    focus(widget)
    widget.wheel(*[-1] * 13)  # a one-digit level, stored with its leading zero
    expect_face(widget, 7)
    for box, mute in (("ticked", "ON"), ("empty", "OFF")):
        time.sleep(PAST_DOUBLE_CLICK)
        widget.click(*MUTE_BOX)
        expect_face(widget, 7, box=box)
        widget.open_menu(*BACKGROUND)
        widget.menu_keys(*SNAPSHOT)
        d.wait_for(f"VOLMUTE={mute} in the settings file",
                   lambda: os.path.exists(widget.ini) and widget.settings().get("VOLMUTE") == mute)
        expect_settings(widget, {"VOLSTART": "ON", "VOLLEVEL": "07", "VOLMUTE": mute},
                        f"after the snapshot with the {box} box")


@case
def dragging_the_background_or_glyph_moves_the_window(widget):
    widget.start()
    expect_face(widget, 20)
    move_by(widget, BACKGROUND, 40, -32)
    where = move_by(widget, GLYPH, -60, 24)
    expect_face(widget, 20)  # a move is no level change
    exit_by_double_click(widget)
    expect_position_in_twips(widget.settings(), *where, "after the moves")


@case
def second_start_restores_position_knob_size_level_and_mute(widget):
    widget.start()
    expect_face(widget, 20)
    focus(widget)
    widget.wheel(*[-1] * 6)
    expect_face(widget, 14)
    widget.click(*MUTE_BOX)
    expect_face(widget, 14, box="ticked")
    widget.open_menu(*BACKGROUND)
    widget.menu_keys(*SNAPSHOT)
    widget.open_menu(*BACKGROUND)
    widget.menu_keys(*SMALL_KNOB)
    expect_face(widget, 14, knob="small", box="ticked", what="the small knob at left 7")
    # Changes after the snapshot must not be what the next start restores.
    time.sleep(PAST_DOUBLE_CLICK)
    widget.click(*MUTE_BOX)
    widget.wheel(+1, +1)
    expect_face(widget, 16, knob="small")
    where = move_by(widget, BACKGROUND, 80, 48)
    exit_by_double_click(widget)
    expect_settings(widget, {"BARSIZE": "Small", "VOLSTART": "ON", "VOLLEVEL": "14",
                             "VOLMUTE": "ON"}, "after the first run")

    widget.start()
    if widget.position() != where:
        raise Failure(f"expected the second start at {where}, seen {widget.position()}")
    expect_face(widget, 14, knob="small", box="ticked",
                what="the remembered level 14, muted, with the small knob")
    expect_still(widget, 14, knob="small", box="ticked")
    exit_by_double_click(widget)
    settings = expect_settings(widget, {"BARSIZE": "Small", "VOLSTART": "ON"},
                               "after the second run")
    expect_position_in_twips(settings, *where, "after the second run")


@case
def a_drag_shows_window_contents_for_the_session_and_leaves_the_profile_alone(widget):
    """With the setting off, the move turns it on for the session only: the
    user's profile keeps its "0" during the move, after it, and after a process
    killed in the middle of one."""
    original = d.registry_value(d.DESKTOP_KEY, "DragFullWindows")
    try:
        d.set_registry_value(d.DESKTOP_KEY, "DragFullWindows", "0")
        d.set_registry_value(SESSION_DESKTOP_KEY, "DragFullWindows", None)
        widget.start()
        expect_face(widget, 20)
        during = []
        move_by(widget, BACKGROUND, 48, 40, holding=lambda: during.append(
            (d.registry_value(d.DESKTOP_KEY, "DragFullWindows"),
             d.registry_value(SESSION_DESKTOP_KEY, "DragFullWindows"))))
        if during != [("0", "1")]:
            raise Failure(f"expected DragFullWindows \"0\" in the profile and \"1\" for the "
                          f"session while the move ran, seen {during}")
        after = (d.registry_value(d.DESKTOP_KEY, "DragFullWindows"),
                 d.registry_value(SESSION_DESKTOP_KEY, "DragFullWindows"))
        if after != ("0", "0"):
            raise Failure(f"expected DragFullWindows \"0\" in the profile and for the session "
                          f"after the move, seen {after}")
        # Killed while the pointer holds the moving window.
        time.sleep(PAST_DOUBLE_CLICK)
        widget.drag(*BACKGROUND, [(-10, -8)] * 4, holding=widget.stop)
        stored = d.registry_value(d.DESKTOP_KEY, "DragFullWindows")
        if stored != "0":
            raise Failure(f"expected DragFullWindows \"0\" in the profile after a process "
                          f"killed during a move, seen {stored!r}")
    finally:
        d.set_registry_value(SESSION_DESKTOP_KEY, "DragFullWindows", None)
        d.set_registry_value(d.DESKTOP_KEY, "DragFullWindows", original)


@case
def a_click_is_not_a_move_so_wheel_mute_box_and_double_click_still_work(widget):
    widget.start()
    expect_face(widget, 20)
    where = widget.position()
    focus(widget)  # a plain click on the background
    widget.wheel(-1)
    expect_face(widget, 19, what="level 19 from a wheel notch right after a background click")
    time.sleep(PAST_DOUBLE_CLICK)
    widget.click(*GLYPH)  # a click on the level glyph is no move either
    time.sleep(PAST_DOUBLE_CLICK)
    widget.click(*MUTE_BOX)
    expect_face(widget, 19, box="ticked", what="the ticked box from a click after a glyph click")
    if widget.position() != where:
        raise Failure(f"clicks moved the widget from {where} to {widget.position()}")
    focus(widget)
    exit_by_double_click(widget)
    expect_position_in_twips(widget.settings(), *where, "after clicks and a double-click")


def write_position(widget, x, y):
    with open(widget.ini, "w", encoding="latin-1", newline="\r\n") as f:
        f.write(f"[Data]\nX={x}\nY={y}\n")


@case
def a_stored_position_off_every_screen_comes_to_the_nearest_edge(widget):
    left, top, right, bottom = d.work_area()
    tpp = d.TWIPS_PER_PIXEL
    for x, y, expected, why in (
            ("1e40", "-99999999999", (right - d.SIZE, top), "far beyond the top right"),
            (right * tpp, 100 * tpp, (right - d.SIZE, 100), "just off the right edge"),
            (-d.SIZE * tpp, 200 * tpp, (left, 200), "just off the left edge"),
            ((right - 10) * tpp, -20 * tpp, (right - 10, -20), "partly visible: kept as stored")):
        write_position(widget, x, y)
        widget.start()
        if expected[1] >= top:
            d.wait_for(f"the widget stored at X={x} Y={y} ({why}) at {expected}",
                       lambda: widget.position() == expected, seen=widget.position)
            where = expected
        else:
            # Kept as stored, unless a window manager that manages the window pulls
            # it whole onto the screen itself (openbox does under Wine 10).
            def reachable():
                at = widget.position()
                whole = left <= at[0] <= right - d.SIZE and top <= at[1] <= bottom - d.SIZE
                return at if at == expected or whole and d.managed(widget.window) else None

            where = d.wait_for(f"the widget stored at X={x} Y={y} ({why}) at {expected}, or "
                               "whole on the screen where a window manager placed it",
                               reachable, seen=widget.position)
        if where[1] >= top:
            expect_face(widget, 20)  # drawn, whole, where it can be seen
            exit_by_double_click(widget)
        else:
            exit_by_double_click(widget, *GLYPH)  # the part that is on the screen
        expect_position_in_twips(widget.settings(), *where, f"after the start {why}")


def settings_bytes(widget):
    with open(widget.ini, "rb") as f:
        return f.read()


@case
def settings_beside_the_executable_in_a_folder_of_any_name(widget):
    """A folder the ANSI code page cannot spell, and one with spaces, keep their
    settings as a plain one does: read at the start, and the same bytes written."""
    written = {}
    for folder in ("plain", "ソラミ", "a folder with spaces"):
        os.makedirs(os.path.join(widget.directory, folder))
        here = d.Widget(widget.exe, os.path.join(widget.directory, folder))
        write_position(here, 3000, 1500)
        try:
            here.start()
            d.wait_for(f"the widget in {folder!r} at its stored (200,100)",
                       lambda: here.position() == (200, 100), seen=here.position)
            expect_face(here, 20)
            exit_by_double_click(here)
        finally:
            here.stop()
        written[folder] = settings_bytes(here)
        expect_position_in_twips(here.settings(), 200, 100, f"after the exit in {folder!r}")
    plain = written.pop("plain")
    if not plain.isascii():
        raise Failure(f"the settings file is not plain ASCII: {plain!r}")
    for folder, content in written.items():
        if content != plain:
            raise Failure(f"in {folder!r} the settings file holds {content!r}, in a plain folder "
                          f"{plain!r}")


@case
def a_read_only_settings_file_stays_as_it_is(widget):
    """Marked read-only by its user, the file is not written, even by a process
    that could (root under Wine, as the tests run in CI)."""
    write_position(widget, 3000, 1500)
    os.chmod(widget.ini, 0o444)
    before = settings_bytes(widget)
    widget.start()
    d.wait_for("the widget at its stored (200,100)", lambda: widget.position() == (200, 100),
               seen=widget.position)
    expect_face(widget, 20)
    move_by(widget, BACKGROUND, 40, 32)
    widget.open_menu(*BACKGROUND)
    widget.menu_keys(*SNAPSHOT)
    exit_by_double_click(widget)
    after = settings_bytes(widget)
    if after != before:
        raise Failure(f"the read-only file was written: {before!r} became {after!r}")
    mode = os.stat(widget.ini).st_mode & 0o777
    if mode != 0o444:
        raise Failure(f"the read-only file's mode changed to {mode:o}")


@case
def the_outputs_submenu_lists_wines_outputs_with_choosing_disabled(widget):
    """Wine has no policy configuration: its outputs are listed, greyed, and Return on one
    changes nothing."""
    widget.start()
    expect_face(widget, 20)
    widget.open_menu(*BACKGROUND)
    for key in OUTPUTS:
        before = len(d.popups())
        d.run("xdotool", "key", key)
        if key == "Right":
            d.wait_for("the outputs submenu", lambda: len(d.popups()) > before, timeout=10)
        else:
            time.sleep(0.2)
    shown = d.popups()
    d.run("import", "-window", "root", os.path.join(widget.directory, "outputs-menu.png"))
    submenu = max(shown, key=lambda where: where[0])
    left, top, width, height = submenu
    rows = d.crop(d.grab_root(), left, top, width, height)
    main_menu = min(shown, key=lambda where: where[0])
    main_rows = d.crop(d.grab_root(), *main_menu)
    # The menu's own text is black; a greyed row has none, and there is a row.
    black = (0, 0, 0)
    if not any(black in row for row in main_rows):
        raise Failure("no black text in the main menu to compare with")
    if height < main_menu[3] / 8:
        raise Failure(f"the outputs submenu is {height} pixels high: no row in it")
    inner = [row[3:-3] for row in rows[3:-3]]  # inside the frame
    if any(black in row for row in inner):
        raise Failure("a row of the outputs submenu is drawn enabled")
    if not any(pixel != inner[0][0] for row in inner for pixel in row):
        raise Failure("the outputs submenu shows nothing")
    d.run("xdotool", "key", "Return")
    time.sleep(0.3)
    d.run("xdotool", "key", "Escape", "Escape", "Escape")
    d.wait_for("the menu to close", lambda: not d.popups(), timeout=10)
    expect_still(widget, 20)
    exit_by_double_click(widget)


@case
def about_box_opens_centred_and_closes_by_enter_or_ok(widget):
    widget.start()
    expect_face(widget, 20)
    where = open_about_box(widget)
    expect_about_box_holds_its_contents(where)
    left, top, _, _ = where
    d.pointer_to(left + 150, top + 4)  # an empty spot: the keys follow a click
    d.run("xdotool", "click", "1")
    time.sleep(0.3)
    d.run("xdotool", "key", "Return")
    expect_about_box_closed("by Enter")
    left, top, _, _ = open_about_box(widget)
    d.pointer_to(left + ABOUT_OK[0], top + ABOUT_OK[1])
    d.run("xdotool", "click", "1")
    expect_about_box_closed("by its OK button")
    focus(widget)
    widget.wheel(-1)
    expect_face(widget, 19, what="level 19 from a wheel notch after the about box")
    expect_still(widget, 19)


def hover_and_turn(widget, notepad, level):
    """Gives notepad the foreground, rests the pointer on the widget's background
    without a click and turns the wheel, which reaches the widget either way."""
    time.sleep(PAST_DOUBLE_CLICK)
    notepad.click()
    time.sleep(PAST_DOUBLE_CLICK)
    for x, y in (BACKGROUND, (BACKGROUND[0] + 2, BACKGROUND[1] + 1), BACKGROUND):
        widget.at(x, y)
        time.sleep(0.2)
    widget.wheel(-1)
    expect_face(widget, level, what=f"level {level:02d} from a wheel notch without a click")


def alt_f4_to_the_widget(widget):
    """Alt+F4 delivered to the widget's own X window, where a key arrives when the
    X focus is on it; Wine gives it to the widget only when the widget is Wine's
    active window. A key typed through the X server would not do: a window
    manager binds Alt+F4 itself and closes the window it keeps active. Nor is the
    X focus a proof: Wine 8 asks a window manager nothing when one of its managed
    windows takes the foreground, so the X focus stays where the manager put it."""
    # Not checked: a widget that takes the key is gone before xdotool sends the releases.
    subprocess.run(["xdotool", "key", "--window", widget.window, "alt+F4"], capture_output=True)


def hover_activation_closes_by_alt_f4(widget, notepad, level, context):
    hover_and_turn(widget, notepad, level)
    alt_f4_to_the_widget(widget)
    d.wait_for(f"{context}: Alt+F4 to close the widget made foreground by the pointer alone",
               lambda: widget.proc.poll() is not None,
               seen=lambda: "the widget still running: it was not the active window")
    if not notepad.shown():
        raise Failure(f"{context}: Alt+F4 to the widget closed notepad too")
    code = widget.wait_exit()
    if code != 0:
        raise Failure(f"{context}: the Alt+F4 exit ended with code {code}")


@case
def hover_activation_takes_the_foreground_and_comes_back(widget):
    notepad = d.Notepad()
    try:
        try:
            notepad.start()
        except Failure as failure:
            raise Skip(f"no second Wine window to take the foreground: {failure}")
        widget.start()
        expect_face(widget, 20)
        # Without the option the pointer alone leaves the foreground with notepad
        # and the key is dropped. A close that the key asked for would be a posted
        # message, handled before the next input: a notch shown after it proves it.
        hover_and_turn(widget, notepad, 19)
        alt_f4_to_the_widget(widget)
        widget.wheel(-1)
        try:
            expect_face(widget, 18, what="level 18 from a notch after an Alt+F4 that was not taken")
        except Failure:
            if widget.proc.poll() is not None:
                raise Failure("with hover activation off, Alt+F4 closed the widget that the "
                              "pointer only rested on")
            raise
        widget.open_menu(*BACKGROUND)
        widget.menu_keys(*HOVER)
        hover_activation_closes_by_alt_f4(widget, notepad, 17, "with hover activation on")
        expect_settings(widget, {"ACTIVE_W": "ON"}, "after the exit with hover activation on")

        widget.start()  # no menu this time: the option comes from ACTIVE_W
        expect_face(widget, 20)  # each process has its own share of the mixer
        hover_activation_closes_by_alt_f4(widget, notepad, 19, "on the second start")
        expect_settings(widget, {"ACTIVE_W": "ON"}, "after the second run")
    finally:
        notepad.stop()


@case
def the_hover_tip_names_the_output_and_follows_a_wheel_notch(widget):
    widget.start()
    expect_face(widget, 20)
    time.sleep(1)
    if d.tips():
        raise Failure("a tip shows with the pointer away from the widget")
    rest_on(widget, *BACKGROUND)
    text, where = expect_tip(widget, " — 100 %")
    # Under Wine winmm sets the volume, and the tip names the default endpoint.
    name = text[:-len(" — 100 %")]
    if not name:
        raise Failure(f"the tip names nothing: {text!r}")
    left, top = widget.position()
    if abs(where[0] - (left + d.SIZE + 4)) > 2 or abs(where[1] - top) > 2:
        raise Failure(f"the tip at {where}, not right of the widget at {(left, top)}")
    widget.wheel(-1)
    expect_face(widget, 19)
    expect_tip(widget, f"{name} — 95 %")
    d.pointer_to(5, 5)
    d.wait_for("the tip to go when the pointer leaves", lambda: not d.tips())
    rest_on(widget, *BACKGROUND)
    expect_tip(widget, f"{name} — 95 %")
    widget.click(*MUTE_BOX)
    d.wait_for("the tip to go at a press", lambda: not d.tips())
    expect_face(widget, 19, box="ticked")


@case
def keys_step_mute_and_open_the_menu_while_the_widget_has_the_focus(widget):
    widget.start()
    expect_face(widget, 20)
    focus(widget)
    for name, level in (("Down", 19), ("Down", 18), ("Left", 17), ("Up", 18), ("Right", 19)):
        key(name)
        expect_face(widget, level, what=f"level {level:02d} after {name}")
    key("ctrl+m")
    key("m")
    expect_face(widget, 19, box="ticked", what="the ticked box after M")
    key("m")
    expect_face(widget, 19, box="empty", what="the empty box after M again")
    expect_still(widget, 19)
    for name in ("shift+F10", "Menu"):
        key(name)
        menu = d.wait_for(f"{name} to open the menu", d.popups, timeout=10)[0]
        left, top = widget.position()
        if abs(menu[0] - (left + d.SIZE // 2)) > 4 or abs(menu[1] - (top + d.SIZE // 2)) > 4:
            raise Failure(f"{name} opened the menu at {menu[:2]}, not at the widget {left},{top}")
        key("Escape")
        d.wait_for(f"Escape to close the menu from {name}", lambda: not d.popups(), timeout=10)
    key("Up")
    expect_face(widget, 20, what="level 20: the keys still reach the widget after the menus")


RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


@case
def start_at_login_writes_and_removes_the_run_value(widget):
    """The value holds this copy's quoted path; deleted by hand or naming another
    copy, the item shows unchecked, and a pick writes this copy's."""
    ours = '"' + d.run("winepath", "-w", widget.exe).strip() + '"'
    d.set_registry_value(RUN_KEY, "Sorami", None)
    try:
        widget.start()
        expect_face(widget, 20)

        def pick(expected, context):
            time.sleep(PAST_DOUBLE_CLICK)
            widget.open_menu(*BACKGROUND)
            widget.menu_keys(*LOGIN)
            d.wait_for(f"{context}: the Run value {expected!r}",
                       lambda: d.registry_value(RUN_KEY, "Sorami") == expected,
                       seen=lambda: d.registry_value(RUN_KEY, "Sorami"))

        pick(ours, "checked")
        pick(None, "unchecked")
        pick(ours, "checked again")
        d.set_registry_value(RUN_KEY, "Sorami", None)  # by hand: unchecked, so a pick writes it
        pick(ours, "checked after the value was deleted by hand")
        d.set_registry_value(RUN_KEY, "Sorami", r'"C:\old\sorami.exe"')
        pick(ours, "checked while the value named another copy")
        exit_by_double_click(widget)
        if any(key.upper().startswith(("LOG", "RUN", "AUTO")) for key in widget.settings()):
            raise Failure(f"the settings file holds the login state: {widget.settings()}")
    finally:
        d.set_registry_value(RUN_KEY, "Sorami", None)


def set_unicode_run_value(directory, value):
    """Writes the Run value through regedit's UTF-16 files: reg.exe's output and
    arguments go through the console's code page, which has no room for every name."""
    escaped = value.replace("\\", "\\\\").replace('"', '\\"')
    path = os.path.join(directory, "run.reg")
    with open(path, "w", encoding="utf-16", newline="\r\n") as f:
        f.write(f"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER{RUN_KEY[4:]}]\n"
                f'"Sorami"="{escaped}"\n')
    d.run("wine", "regedit", "/S", d.run("winepath", "-w", path).strip())


def unicode_run_value(directory):
    """The Run value as regedit exports it, or None when there is none."""
    path = os.path.join(directory, "exported.reg")
    if os.path.exists(path):
        os.remove(path)
    d.run("wine", "regedit", "/E", d.run("winepath", "-w", path).strip(),
          "HKEY_CURRENT_USER" + RUN_KEY[4:])
    for line in open(path, encoding="utf-16").read().splitlines():
        if line.startswith('"Sorami"="'):
            return line[len('"Sorami"="'):-1].replace('\\"', '"').replace("\\\\", "\\")
    return None


@case
def start_at_login_knows_its_own_path_by_its_characters_not_by_a_language(widget):
    """The file system tells names apart character by character, without case: a
    Run value that differs only in case (or lacks the quotes) is this copy's and
    shows checked, so a pick removes it; one that a language's rules would call the
    same ("ss" for "ß") is another copy's and shows unchecked, so a pick writes
    this copy's."""
    directory = os.path.join(widget.directory, "Straße")
    os.mkdir(directory)
    here = d.Widget(widget.exe, directory)
    ours = '"' + d.run("winepath", "-w", here.exe).strip() + '"'
    rows = [
        ("in other case", "".join(c if c == "ß" else c.upper() for c in ours), None),
        ("without the quotes", ours.strip('"'), None),
        ("with ss for ß", ours.replace("ß", "ss"), ours),
        ("with SS for ß", ours.replace("ß", "SS"), ours),
    ]
    try:
        here.start()
        expect_face(here, 20)
        for what, value, after in rows:
            set_unicode_run_value(directory, value)
            if unicode_run_value(directory) != value:
                raise Failure(f"{what}: regedit wrote {unicode_run_value(directory)!r}")
            time.sleep(PAST_DOUBLE_CLICK)
            here.open_menu(*BACKGROUND)
            here.menu_keys(*LOGIN)
            d.wait_for(f"{what}: the Run value {after!r} after a pick",
                       lambda: unicode_run_value(directory) == after,
                       seen=lambda: unicode_run_value(directory))
        exit_by_double_click(here)
    finally:
        here.stop()
        d.set_registry_value(RUN_KEY, "Sorami", None)


APPROVED_KEY = RUN_KEY.replace(r"\Run", r"\Explorer\StartupApproved\Run")
ON = "020000000000000000000000"


@case
def start_at_login_follows_the_startup_switch_of_task_manager_and_settings(widget):
    """That switch leaves the Run value and marks it off under StartupApproved\\Run:
    then the item shows unchecked, and a pick turns the mark on again. Each row: the
    mark as found (kind, data; None for none), then the Run value and the mark that
    one pick leaves."""
    ours = '"' + d.run("winepath", "-w", widget.exe).strip() + '"'
    rows = [
        ("turned off (its time after the flags)", ("REG_BINARY", "030000001779BD0117D9D101"),
         ours, ON),
        ("turned off, the other form", ("REG_BINARY", "0700000071C933AE16D9D101"), ours,
         "060000000000000000000000"),
        ("a short mark with the low bit set", ("REG_BINARY", "01"), ours, ON),
        ("a mark that is no REG_BINARY", ("REG_SZ", "on"), ours, ON),
        # Checked: the pick removes the Run value and leaves the user's mark.
        ("turned on", ("REG_BINARY", ON), None, ON),
        ("turned on, the other form", ("REG_BINARY", "060000000000000000000000"), None,
         "060000000000000000000000"),
        ("no mark", None, None, None),
    ]
    try:
        widget.start()
        expect_face(widget, 20)
        for what, mark, run_after, mark_after in rows:
            d.set_registry_value(RUN_KEY, "Sorami", ours)
            d.set_registry_value(APPROVED_KEY, "Sorami", None)
            if mark:
                d.set_registry_value(APPROVED_KEY, "Sorami", mark[1], kind=mark[0])
            time.sleep(PAST_DOUBLE_CLICK)
            widget.open_menu(*BACKGROUND)
            widget.menu_keys(*LOGIN)

            def left():
                return d.registry_value(RUN_KEY, "Sorami"), d.registry_value(APPROVED_KEY, "Sorami")

            d.wait_for(f"{what}: the Run value {run_after!r} and the mark {mark_after!r}",
                       lambda: left() == (run_after, mark_after), seen=left)
    finally:
        d.set_registry_value(RUN_KEY, "Sorami", None)
        d.set_registry_value(APPROVED_KEY, "Sorami", None)


def run(exe, *chosen):
    def start(directory):
        widget = d.Widget(exe, directory)
        return widget, widget

    return d.run_cases(CASES, chosen, start)


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more="*")


if __name__ == "__main__":
    sys.exit(main())
