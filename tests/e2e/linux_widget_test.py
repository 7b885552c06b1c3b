#!/usr/bin/env python3
"""The real Linux widget in an X display, against a real sound server.

Usage: linux_widget_test.py PATH_TO_SORAMI

Runs the widget with its settings in a fresh XDG_CONFIG_HOME, drives it with
xdotool and checks it by the pixels on the screen (ImageMagick's import), by
the sink's volume and mute (pactl) and by the settings file it leaves. Needs
DISPLAY (Xvfb without a window manager is fine) and a PulseAudio server with
the sink "speakers", as private_env.py provides; exits 77 (skipped) when
either, or one of the tools, is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import e2e_env
from linux_widget import (LOGIN, SINK, SIZE, Failure, Widget, level_knob_top, muted, out,
                          read_ini, reset_sink, volume_percent, wait_for)

PANEL = (198, 199, 198)


def check_keys(ini, context):
    for key in ("X", "Y", "BARSIZE", "VOLMUTE_E", "ACTIVE_W"):
        if key not in ini:
            raise Failure(f"{context}: the settings file lacks {key}: {ini}")
    for key in ("X", "Y"):
        if not re.fullmatch(r"-?\d+(\.\d+)?", ini[key]):
            raise Failure(f"{context}: {key} is not a number: {ini[key]!r}")
    expected = {"BARSIZE": "Large", "VOLMUTE_E": "OFF", "ACTIVE_W": "OFF"}
    for key, value in expected.items():
        if ini[key] != value:
            raise Failure(f"{context}: {key} is {ini[key]!r}, expected {value!r}")


def first_start(exe, config):
    """Centring, live level, wheel, middle button, mute, move and the double-click exit."""
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
    widget = Widget(exe, config)
    try:
        x, y, w, h = widget.geometry()
        screen_w, screen_h = map(int, out("xdotool", "getdisplaygeometry").split())
        if (w, h) != (SIZE, SIZE):
            raise Failure(f"the widget is {w}x{h}, not {SIZE}x{SIZE}")
        if abs(x - (screen_w - SIZE) // 2) > 1 or abs(y - (screen_h - SIZE) // 2) > 1:
            raise Failure(f"first start at {x},{y}: not centred on {screen_w}x{screen_h}")
        frame = wait_for("the panel to show", lambda: (f := widget.pixels())
                         and sum(row.count(PANEL) for row in f) > 200 and f)
        if frame[0][0] == (0, 0, 0) and frame[31][31] == (0, 0, 0):
            raise Failure("the widget's corners show the black root window")

        # The sink was at 50%: level 10. Another program sets 25%: level 5.
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        before = widget.pixels()
        out("pactl", "set-sink-volume", SINK, "25%")
        wait_for("the knob to follow the sink to level 5",
                 lambda: widget.knob_top() == level_knob_top(25))
        glyph = lambda f: [row[21:30] for row in f[21:29]]
        if glyph(widget.pixels()) == glyph(before):
            raise Failure("the level number did not change with the level")

        # Wheel away from the user: one level up, written to the sink.
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "4"], check=True)
        wait_for("the wheel to raise the sink to 30%", lambda: volume_percent() == 30)
        wait_for("the knob at level 6", lambda: widget.knob_top() == level_knob_top(30))

        # The middle button writes the shown level back: 32%, set elsewhere, is
        # still level 6 and snaps to its 30%.
        out("pactl", "set-sink-volume", SINK, "32%")
        wait_for("the sink at 32%", lambda: volume_percent() == 32)
        subprocess.run(["xdotool", "click", "2"], check=True)
        wait_for("the middle button to snap the sink to 30%", lambda: volume_percent() == 30)

        # The empty box mutes, and the ticked box shows.
        box = lambda f: [row[20:30] for row in f[11:21]]
        unticked = box(widget.pixels())
        widget.at(25, 15)
        subprocess.run(["xdotool", "click", "1"], check=True)
        wait_for("the mute box to mute the sink", muted)
        wait_for("the ticked box", lambda: box(widget.pixels()) != unticked)

        # Dragging the background moves the widget with the pointer.
        widget.at(15, 2)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        for _ in range(4):
            subprocess.run(["xdotool", "mousemove_relative", "--", "10", "-8"], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        moved = wait_for("the widget to follow the pointer",
                         lambda: (g := widget.geometry())[:2] == (x + 40, y - 32) and g)

        # A double-click on the background ends it and saves the settings.
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], check=True)
        code = widget.wait_exit()
        if code != 0:
            raise Failure(f"the double-click exit ended with {code}: {widget.output()}")
        return moved[:2]
    finally:
        widget.kill()


def second_start(exe, config, where):
    """The next start comes back where the widget was left; SIGTERM saves too."""
    widget = Widget(exe, config)
    try:
        x, y, _, _ = widget.geometry()
        if abs(x - where[0]) > 1 or abs(y - where[1]) > 1:
            raise Failure(f"second start at {x},{y}, left at {where[0]},{where[1]}")
        widget.terminate("on the second start")
    finally:
        widget.kill()


GLYPH = (25, 25)


def about_window():
    """The shown window of the widget's class that is not the widget: the about box.
    (FLTK puts the title's UTF-8 bytes into WM_NAME as Latin-1, so not by its name.)"""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "sorami"],
                           capture_output=True, text=True).stdout.split()
    for window in found:
        shown = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                               text=True)  # fails for a window that has just gone
        if shown.returncode == 0 and shown.stdout.split()[-1] != f"{SIZE}x{SIZE}":
            return window
    return None


def open_about_box(widget):
    """The about box, the eighth item of a glyph's menu, which leaves the poll running."""
    widget.menu(*GLYPH, ["Down"] * 8 + ["Return"])
    return wait_for("the about box", about_window)


def about_box(exe, config):
    """While the modal about box runs its own loop, the widget follows the sink;
    after it closes the widget's loop does; SIGTERM under it still saves."""
    out("pactl", "set-sink-mute", SINK, "0")
    out("pactl", "set-sink-volume", SINK, "50%")
    # Away from the centre, where the box shows.
    with open(os.path.join(config, "sorami.ini"), "w") as f:
        f.write("[Data]\nX=1500\nY=1500\nBARSIZE=Large\nVOLSTART=OFF\n")
    widget = Widget(exe, config)
    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        open_about_box(widget)
        out("pactl", "set-sink-volume", SINK, "25%")
        wait_for("the knob to follow the sink under the about box",
                 lambda: widget.knob_top() == level_knob_top(25))
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("Enter to close the about box", lambda: about_window() is None)
        out("pactl", "set-sink-volume", SINK, "40%")
        wait_for("the knob to follow the sink after the about box",
                 lambda: widget.knob_top() == level_knob_top(40))

        open_about_box(widget)
        widget.terminate("under the about box")
    finally:
        widget.kill()


def window_rect(window):
    shell = out("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def wait_for_tip(widget, text):
    """The one tip, showing text, beside the widget and on the screen; its rectangle."""
    last = {}

    def shows():
        tips = widget.tips()
        last["seen"] = [e2e_env.tip_text(tip) for tip in tips]
        return tips[0] if len(tips) == 1 and last["seen"] == [text] else None

    try:
        tip = wait_for(f"the hover tip {text!r}", shows, timeout=15)
    except Failure as failure:
        raise Failure(f"{failure}; tips seen: {last.get('seen')}")
    rect = window_rect(tip)
    widget_rect = widget.geometry()
    screen_w, screen_h = map(int, out("xdotool", "getdisplaygeometry").split())
    if overlaps(rect, widget_rect):
        raise Failure(f"the tip at {rect} lies over the widget at {widget_rect}")
    if rect[0] < 0 or rect[1] < 0 or rect[0] + rect[2] > screen_w or rect[1] + rect[3] > screen_h:
        raise Failure(f"the tip at {rect} is not on the {screen_w}x{screen_h} screen")
    return rect


def expect_no_tip(widget, why):
    wait_for(f"the tip to go {why}", lambda: not widget.tips())


def grab(rect):
    x, y, w, h = rect
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                          "+repage", "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return {tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)}


# A sink whose description has Japanese, quotes and an emoji, as the desktop may name one.
PHONES = "tip_phones"
PHONES_NAME = 'ヘッドホン "L" 🎧'


def hover_tip(exe, config):
    """The tip names the default sink with its volume; it follows a wheel notch and a
    mute set elsewhere, and goes when the pointer leaves or a press starts; at the
    screen's right edge it lies left of the widget."""
    module = out("pactl", "load-module", "module-null-sink", f"sink_name={PHONES}",
                 "sink_properties=\"device.description='ヘッドホン \\\"L\\\" 🎧'\"").strip()
    widget = None
    try:
        out("pactl", "set-default-sink", PHONES)
        out("pactl", "set-sink-volume", PHONES, "50%")
        with open(os.path.join(config, "sorami.ini"), "w") as f:
            f.write("[Data]\nX=3000\nY=3000\nBARSIZE=Large\nVOLSTART=OFF\n")
        subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
        widget = Widget(exe, config)
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        time.sleep(1)
        if widget.tips():
            raise Failure("a tip shows with the pointer away from the widget")
        widget.at(15, 2)
        rect = wait_for_tip(widget, f"{PHONES_NAME} — 50 %")
        x, y, _, _ = widget.geometry()
        if rect[0] != x + SIZE + 4 or rect[1] != y:
            raise Failure(f"the tip at {rect}, not right of the widget at {x},{y}")
        colours = grab(rect)
        if (255, 255, 225) not in colours or len(colours) < 3:
            raise Failure(f"the tip's pixels show no text on its face: {sorted(colours)[:5]}")

        subprocess.run(["xdotool", "click", "4"], check=True)
        wait_for_tip(widget, f"{PHONES_NAME} — 55 %")
        out("pactl", "set-sink-mute", PHONES, "1")
        wait_for_tip(widget, f"{PHONES_NAME} — 55 % (ミュート中)")

        subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
        expect_no_tip(widget, "when the pointer leaves")
        widget.at(15, 2)
        wait_for_tip(widget, f"{PHONES_NAME} — 55 % (ミュート中)")
        subprocess.run(["xdotool", "click", "1"], check=True)  # a press: the move loop starts
        expect_no_tip(widget, "at a press")
        time.sleep(1)
        if widget.tips():
            raise Failure("the tip came back while the pointer stayed after the press")
        widget.terminate("after the tip")

        with open(os.path.join(config, "sorami.ini"), "w") as f:
            f.write("[Data]\nX=14880\nY=3000\nBARSIZE=Large\nVOLSTART=OFF\n")  # 992 px
        widget = Widget(exe, config)
        widget.at(15, 2)
        rect = wait_for_tip(widget, f"{PHONES_NAME} — 55 % (ミュート中)")
        x, _, _, _ = widget.geometry()
        if rect[0] + rect[2] != x - 4:
            raise Failure(f"at the right edge the tip at {rect} is not left of the widget at {x}")
        widget.terminate("after the tip at the edge")
    finally:
        if widget:
            widget.kill()
        out("pactl", "unload-module", module)
        reset_sink()


def keyboard(exe, config):
    """With the focus from a click: the arrows step as wheel notches do, M mutes and
    unmutes, Shift+F10 and the menu key open the menu, Escape closes it, Alt+F4 closes
    the widget (the window manager's key) as closing it does."""
    reset_sink()
    with open(os.path.join(config, "sorami.ini"), "w") as f:
        f.write("[Data]\nX=3000\nY=3000\nBARSIZE=Large\nVOLSTART=OFF\n")
    widget = Widget(exe, config)
    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        widget.at(15, 2)
        subprocess.run(["xdotool", "click", "1"], check=True)
        wait_for("the focus on the widget",
                 lambda: out("xdotool", "getwindowfocus").strip() == widget.window)
        for key, percent in (("Up", 55), ("Right", 60), ("Down", 55), ("Left", 50), ("Left", 45)):
            subprocess.run(["xdotool", "key", key], check=True)
            wait_for(f"{key} to set the sink to {percent}%", lambda: volume_percent() == percent)
        wait_for("the knob at level 9", lambda: widget.knob_top() == level_knob_top(45))
        for key in ("ctrl+m", "shift+Up"):  # not the widget's
            subprocess.run(["xdotool", "key", key], check=True)
        subprocess.run(["xdotool", "key", "m"], check=True)
        wait_for("M to mute the sink", muted)
        subprocess.run(["xdotool", "key", "m"], check=True)
        wait_for("M to unmute the sink", lambda: not muted())
        if volume_percent() != 45:
            raise Failure(f"keys other than the widget's changed the volume to {volume_percent()}%")
        for key in ("shift+F10", "Menu"):
            subprocess.run(["xdotool", "key", key], check=True)
            menu = wait_for(f"{key} to open the menu", widget.popups)
            mx, my, _, _ = window_rect(menu[0])
            x, y, _, _ = widget.geometry()
            if abs(mx - (x + SIZE // 2)) > 2 or abs(my - (y + SIZE // 2)) > 2:
                raise Failure(f"{key} opened the menu at {mx},{my}, not at the widget {x},{y}")
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            wait_for(f"Escape to close the menu from {key}", lambda: not widget.popups())
        if widget.proc.poll() is not None:
            raise Failure("Escape closed the widget")
        subprocess.run(["xdotool", "key", "alt+F4"], check=True)
        code = widget.wait_exit()
        if code != 0:
            raise Failure(f"Alt+F4 ended it with {code}: {widget.output()}")
    finally:
        widget.kill()


def login_start(exe, config):
    """The item writes a valid autostart entry that runs this executable and removes it;
    an entry deleted by hand or one for another copy shows unchecked (a pick writes
    ours); an autostart folder that cannot be written changes nothing."""
    reset_sink()
    program = os.path.realpath(exe)
    entry = os.path.join(config, "autostart", "sorami.desktop")
    with open(os.path.join(config, "sorami.ini"), "w") as f:
        f.write("[Data]\nX=3000\nY=3000\nBARSIZE=Large\nVOLSTART=OFF\n")
    widget = Widget(exe, config)

    def pick():
        time.sleep(0.6)  # past the double-click time since the last press
        widget.menu(15, 2, LOGIN)
        wait_for("the menu to close", lambda: not widget.popups())

    def expect_ours(context):
        wait_for(f"{context}: the autostart entry", lambda: os.path.exists(entry))
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        if f'\nExec="{program}"\n' not in text:
            raise Failure(f"{context}: the entry does not run {program}: {text!r}")
        checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        if checked.returncode != 0 or checked.stdout.strip():
            raise Failure(f"{context}: desktop-file-validate: {checked.stdout}{checked.stderr}")

    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        if os.path.exists(entry):
            raise Failure("an entry before the item was picked")
        pick()
        expect_ours("checked")
        pick()
        wait_for("unchecking to remove the entry", lambda: not os.path.exists(entry))
        pick()
        expect_ours("checked again")
        os.remove(entry)  # by hand: the next menu shows it unchecked, so a pick writes it
        pick()
        expect_ours("checked after the entry was deleted by hand")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Sorami\nExec=/opt/old/sorami\n")
        pick()
        expect_ours("checked while the entry ran another copy")

        os.remove(entry)
        os.rmdir(os.path.dirname(entry))
        with open(os.path.dirname(entry), "w") as f:  # no folder can be made there
            f.write("not a folder")
        pick()
        pick()
        with open(os.path.dirname(entry)) as f:
            if f.read() != "not a folder":
                raise Failure("the failed write changed what stood in the autostart folder's place")
        # Both picks tried to write: the failed one left the item unchecked.
        said = [line for line in widget.output().splitlines() if "autostart" in line]
        if len(said) != 2 or not all(line.startswith("sorami: cannot write ") for line in said):
            raise Failure(f"expected two lines saying the entry cannot be written, seen {said}")
        if widget.proc.poll() is not None:
            raise Failure("a failed autostart write ended the widget")
        widget.terminate("after the autostart items")
        ini = read_ini(os.path.join(config, "sorami.ini"))
        if any("LOG" in key.upper() or "AUTO" in key.upper() for key in ini):
            raise Failure(f"the settings file holds the login state: {ini}")
    finally:
        widget.kill()


def run(exe):
    reset_sink()
    config = tempfile.mkdtemp(prefix="sorami-e2e-")
    ini = os.path.join(config, "sorami.ini")
    try:
        where = first_start(exe, config)
        check_keys(read_ini(ini), "after the double-click exit")
        second_start(exe, config, where)
        check_keys(read_ini(ini), "after SIGTERM")
        shutil.rmtree(config)
        os.makedirs(config)
        about_box(exe, config)
        check_keys(read_ini(ini), "after SIGTERM under the about box")
        for case in (hover_tip, keyboard, login_start):
            shutil.rmtree(config)
            os.makedirs(config)
            try:
                case(exe, config)
            except Failure as failure:
                raise Failure(f"{case.__name__}: {failure}")
    finally:
        shutil.rmtree(config, ignore_errors=True)


def main():
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(SINK), failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
