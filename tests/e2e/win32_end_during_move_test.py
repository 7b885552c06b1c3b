#!/usr/bin/env python3
"""The process ends inside a move: the drag's session setting is switched back.

Usage: win32_end_during_move_test.py PATH_TO_SORAMI_EXE PATH_TO_FAILING_DRAG_EXE
                                     PATH_TO_CLOSE_WIDGET_EXE

With the user's "show window contents while dragging" off, a move switches it
on for the session. Two ways out of the program while the pointer still holds
the moving widget must switch it off again: a WM_CLOSE from another program
(win32_close_widget.cpp, as taskkill sends it), and a fatal box: the widget over
a scripted mixer (win32_failing_drag.cpp) whose volume goes during a move by
the level number and whose next write, a wheel notch, fails. That move polls
no more than the background's does: the volume gone, no box comes while the
level number is held. Needs what win32_widget_test.py needs and exits 77
without it.
"""

import os
import subprocess
import sys
import time

import e2e_env
import faces
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure

SESSION_KEY = steps.SESSION_DESKTOP_KEY
CAPTION = "エラー"


def setting():
    """The drag setting as (the user's profile, the session)."""
    return (d.registry_value(d.DESKTOP_KEY, "DragFullWindows"),
            d.registry_value(SESSION_KEY, "DragFullWindows"))


def expect_setting(expected, when):
    seen = setting()
    if seen != expected:
        raise Failure(f"expected DragFullWindows {expected[0]!r} in the profile and "
                      f"{expected[1]!r} for the session {when}, seen {seen}")


def boxes():
    return d.visible_windows("--name", f"^{CAPTION}$")


def hold_and(widget, grip, while_held):
    """Moves the widget by its grip and runs while_held() with the button still down."""
    left, top = widget.position()
    target = (left + 24, top + 16)

    def moved_then():
        d.wait_for(f"the widget held at {grip} to follow the pointer to {target}",
                   lambda: widget.position() == target, seen=widget.position)
        expect_setting(("0", "1"), "during the move")
        while_held()

    time.sleep(steps.PAST_DOUBLE_CLICK)
    widget.drag(*grip, [(6, 4)] * 4, holding=moved_then)


def closed_by_another_program(widget, closer):
    widget.start()
    faces.expect_face(widget, 20)

    def close():
        sent = subprocess.run(["wine", closer, "close"], cwd=widget.directory,
                              capture_output=True)
        if sent.returncode != 0:
            raise Failure(f"win32_close_widget close ended with {sent.returncode}")
        if widget.wait_exit() != 0:
            raise Failure("the close during the move did not end the widget cleanly")
        expect_setting(("0", "0"), "after the widget closed during the move")

    hold_and(widget, faces.BACKGROUND, close)


def fatal_box_on_the_level_numbers_move(widget):
    widget.start()
    faces.expect_face(widget, 20)

    def fail():
        with open(os.path.join(widget.directory, "lose-volume"), "w"):
            pass
        time.sleep(faces.PAST_A_POLL * 2)
        if boxes():
            raise Failure("a poll ran while the level number was held: the box came during "
                          "the move")
        with open(os.path.join(widget.directory, "turn-wheel"), "w"):
            pass
        d.wait_for(f"a box titled {CAPTION} after the failed wheel step", boxes, timeout=20)
        expect_setting(("0", "0"), "while the fatal box of the move is shown")

    hold_and(widget, faces.GLYPH, fail)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    problem = d.environment_problem()
    if problem:
        return e2e_env.not_here(problem)
    sorami, failing, closer = (os.path.abspath(path) for path in sys.argv[1:])
    cases = [("closed_by_another_program_during_a_move", sorami,
              lambda widget: closed_by_another_program(widget, closer)),
             ("a_fatal_box_during_the_level_numbers_move", failing,
              fatal_box_on_the_level_numbers_move)]
    original = d.registry_value(d.DESKTOP_KEY, "DragFullWindows")
    failed = False
    try:
        for name, exe, case in cases:
            d.set_registry_value(d.DESKTOP_KEY, "DragFullWindows", "0")
            d.set_registry_value(SESSION_KEY, "DragFullWindows", None)
            directory = d.new_directory("end-during-move")
            widget = d.Widget(exe, directory)
            outcome = d.run_case(name, lambda: case(widget), widget, directory)
            failed = failed or outcome == "fail"
    finally:
        d.set_registry_value(SESSION_KEY, "DragFullWindows", None)
        d.set_registry_value(d.DESKTOP_KEY, "DragFullWindows", original)
    print("FAILED" if failed else "PASSED")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
