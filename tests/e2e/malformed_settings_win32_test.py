#!/usr/bin/env python3
"""The table of malformed settings files against the real sorami.exe under Wine.

Usage: malformed_settings_win32_test.py PATH_TO_SORAMI_EXE [CASE ...]

Each case puts its file as sorami.ini beside a fresh copy of the executable,
starts it, checks that its window is shown (mapped; one that is mapped wholly
off the screen is moved into it for the rest of the case; for a position stored
off the screen Wine does not map it, and it only has to exist while the program
runs and is closed by the system's close message; the case says which), that
its face shows a level of the track with the knob size the file asks for
(Wine's mixer is the process's own share, at full volume when nothing is
restored, so the face is the widget's own read of its volume), ends it by the
context menu's exit, and compares the lines it does not own. Needs what
win32_widget_test.py needs; exits 77 without it. A failing case leaves its
directory and a screenshot behind.
"""

import os
import shutil
import sys

import e2e_env
import faces
import malformed_settings as table
import win32_driver as d
from win32_driver import Failure

FRESH_LEVEL = 20  # a process's fresh share of Wine's mixer is at full volume


def bring_on_screen(widget):
    """Moves a window that lies wholly off the screen into it; says where it was."""
    left, top, width, height = widget.geometry()
    screen_w, screen_h = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if left >= 0 and top >= 0 and left + width <= screen_w and top + height <= screen_h:
        return None
    d.run("xdotool", "windowmove", widget.window, "100", "100")
    d.wait_for("the window moved onto the screen", lambda: widget.position() == (100, 100),
               seen=widget.position)
    return f"shown at {left},{top}, off the screen"


def start(widget, case):
    """Starts the widget; whether its window is mapped, and a note when it is
    not on the screen.

    Wine does not map a window that lies wholly outside its screen, so for a
    position stored there the window only has to exist, unmapped, while the
    program runs."""
    try:
        widget.start()
    except Failure:
        if not case.off_screen or widget.proc is None or widget.proc.poll() is not None:
            raise
        found = d.run("xdotool", "search", "--name", "^Form1$").split()
        if len(found) != 1:
            raise Failure(f"expected one Form1 window, mapped or not; seen {found}")
        widget.window = found[0]
        left, top = widget.position()
        return False, f"not mapped: Wine keeps its window at {left},{top}, off the screen"
    return True, bring_on_screen(widget)


def run_case(exe, case):
    directory = d.new_directory(f"malformed-{case.name[:16]}")
    widget = d.Widget(exe, directory)
    try:
        if case.content is None:
            os.mkdir(widget.ini)
        else:
            with open(widget.ini, "wb") as f:
                f.write(case.content)
        mapped, note = start(widget, case)
        if mapped:
            level = FRESH_LEVEL if case.level is None else case.level
            faces.expect_face(widget, level, case.knob)
            widget.open_menu(*faces.BACKGROUND)
            widget.menu_keys(*table.EXIT_KEYS)
        else:
            # Only the system can reach a window that is not on the display.
            d.run("wine", "taskkill", "/im", "sorami.exe")
        code = widget.wait_exit()
        if code != 0:
            raise Failure(f"the menu's exit ended with code {code}")
        if case.content is None:
            if not os.path.isdir(widget.ini):
                raise Failure("the directory in the settings file's place is gone")
        else:
            with open(widget.ini, "rb") as f:
                table.expect_foreign_lines_kept(case.content, f.read(), Failure)
    except Exception:
        shot = d.save_screen(os.path.join(directory, "screen.ppm"))
        widget.stop()
        print(f"     screenshot {shot}, files in {directory}")
        raise
    widget.stop()
    shutil.rmtree(directory, ignore_errors=True)
    return note


def run(exe, *chosen):
    return table.run_table(lambda case: run_case(exe, case), chosen, (Failure,))


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more="*")


if __name__ == "__main__":
    sys.exit(main())
