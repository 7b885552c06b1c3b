#!/usr/bin/env python3
"""A close while the load's fatal box is open leaves the stored settings alone.

Usage: win32_close_during_load_fatal_test.py PATH_TO_FAILING_LOAD_EXE PATH_TO_CLOSE_WIDGET_EXE

The program is the real widget over a scripted mixer without a mute control
(win32_failing_load.cpp): the load's first read fails and the fatal box opens
while the hidden widget window exists. Another program (win32_close_widget.cpp)
then closes that window, as taskkill does or as the log-off does; the process
must end with the settings file byte for byte as it was, and the box with it.
Needs what win32_widget_test.py needs and exits 77 without it.
"""

import os
import subprocess
import sys

import e2e_env
import win32_driver as d
from win32_driver import Failure

CAPTION = "エラー"
STORED = b"[Data]\r\nX=4500\r\nY=3000\r\nBARSIZE=Small\r\nVOLMUTE_E=ON\r\nACTIVE_W=ON\r\n"
CLOSES = [("a WM_CLOSE from another program", "close"),
          ("the log-off's WM_QUERYENDSESSION and WM_ENDSESSION", "end-session")]


def boxes():
    return d.visible_windows("--name", f"^{CAPTION}$")


def closed_during_the_box(widget, closer, how):
    with open(widget.ini, "wb") as f:
        f.write(STORED)
    widget.log = open(os.path.join(widget.directory, "wine.log"), "ab")
    widget.proc = subprocess.Popen(["wine", widget.exe], cwd=widget.directory,
                                   stdin=subprocess.DEVNULL, stdout=widget.log,
                                   stderr=subprocess.STDOUT)
    d.wait_for(f"a box titled {CAPTION} from the load's first read", boxes, timeout=20)
    if widget.proc.poll() is not None:
        raise Failure("the widget ended before anything closed it")
    sent = subprocess.run(["wine", closer, how], cwd=widget.directory, capture_output=True)
    if sent.returncode != 0:
        raise Failure(f"win32_close_widget {how} ended with {sent.returncode}: no Form1 window")
    widget.wait_exit()
    d.wait_for(f"the box titled {CAPTION} to go with the process", lambda: not boxes())
    with open(widget.ini, "rb") as f:
        left = f.read()
    if left != STORED:
        raise Failure(f"expected the settings file as it was, {STORED!r}, seen {left!r}")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problem = d.environment_problem()
    if problem:
        return e2e_env.not_here(problem)
    closer = os.path.abspath(sys.argv[2])
    failed = False
    for what, how in CLOSES:
        directory = d.new_directory("close-during-load-fatal")
        widget = d.Widget(os.path.abspath(sys.argv[1]), directory)
        outcome = d.run_case(f"closed by {what}",
                             lambda: closed_during_the_box(widget, closer, how), widget, directory)
        failed = failed or outcome == "fail"
    print("FAILED" if failed else "PASSED")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
