#!/usr/bin/env python3
"""Hover activation while the foreground window does not answer.

Usage: win32_hung_foreground_test.py PATH_TO_SORAMI_EXE PATH_TO_HUNG_WINDOW_EXE

With hover activation on, the widget brings itself to the foreground when the
pointer rests on it. Here the foreground window is a program that has stopped
answering (win32_hung_window.cpp): once for longer than the five seconds after
which the system counts it hung, once only just, which the system does not
count yet. The widget must not wait for it either time, so a wheel notch after
the hover still moves the level. And while it waits for a foreground window
that asks it something back before it answers, the widget answers. Needs
what win32_widget_test.py needs and exits 77 without it.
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

HUNG_AFTER = 6  # the system counts a window hung after five seconds without a message
BUSY_FOR = 0.5  # stopped, but for less than that


class HungWindow:
    def __init__(self, exe, directory):
        self.exe, self.directory = exe, directory
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(["wine", self.exe], cwd=self.directory,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = d.wait_for("the window titled Hung",
                                 lambda: (d.visible_windows("--name", "^Hung$") or [None])[0])
        return self

    def click(self):
        left, top, width, height = d.geometry(self.window)
        d.pointer_to(left + width // 2, top + height // 2)
        d.run("xdotool", "click", "1")

    def hang(self, seconds):
        with open(os.path.join(self.directory, "hang"), "w"):
            pass
        time.sleep(seconds)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def hover_does_not_wait_for_the_foreground(widget, hung, stopped_for):
    with open(widget.ini, "w", encoding="latin-1", newline="\r\n") as f:
        f.write("[Data]\nX=6000\nY=6000\nBARSIZE=Large\nACTIVE_W=ON\n")  # (400,400), hover on
    widget.start()
    faces.expect_face(widget, 20)
    hung.start()
    time.sleep(steps.PAST_DOUBLE_CLICK)
    hung.click()
    hung.hang(stopped_for)
    background = faces.BACKGROUND
    for x, y in (background, (background[0] + 2, background[1] + 1), background):
        widget.at(x, y)
        time.sleep(0.2)
    widget.wheel(-1)
    faces.expect_face(widget, 19, what="level 19 from a wheel notch after hovering while the "
                  "foreground window hangs")
    steps.exit_by_double_click(widget)


# How long the widget waits for the foreground window's answer: a widget that
# takes no message while it waits answers a question asked meanwhile only
# after that.
PROBE_WAIT_MS = 50


def hover_keeps_answering_while_it_waits(widget, hung):
    """The foreground window, asked by the widget whether it answers, asks the widget
    something back before it answers. The widget must answer that while it waits
    (a widget that blocks answers only after its own wait ran out). Not a measure
    of speed: a blocked answer can never come within the wait; a busy machine may
    slow an answer past it, so a few hovers are tried and one in time is enough."""
    with open(widget.ini, "w", encoding="latin-1", newline="\r\n") as f:
        f.write("[Data]\nX=6000\nY=6000\nBARSIZE=Large\nACTIVE_W=ON\n")
    widget.start()
    faces.expect_face(widget, 20)
    hung.start()
    asked = os.path.join(hung.directory, "asked")
    answers = []
    for attempt in range(3):
        time.sleep(steps.PAST_DOUBLE_CLICK)
        hung.click()
        d.wait_for("the helper in the foreground",
                   lambda: d.run("xdotool", "getactivewindow").strip() == str(int(hung.window)),
                   timeout=10)
        with open(os.path.join(hung.directory, "ask"), "w"):
            pass
        widget.at(*faces.BACKGROUND)
        lines = d.wait_for("the helper's question answered", lambda: os.path.exists(asked) and
                           len(open(asked).read().split()) > len(answers) and
                           open(asked).read().split())
        os.remove(os.path.join(hung.directory, "ask"))
        answers = [float(x) for x in lines]
        if any(0 <= ms < PROBE_WAIT_MS for ms in answers):
            break
        widget.at(faces.BACKGROUND[0] + 8, faces.BACKGROUND[1] + 8)  # off the first spot
    else:
        raise Failure(f"the widget answered only after {answers} ms, not while it waited "
                      f"({PROBE_WAIT_MS} ms) for the foreground window")
    widget.wheel(-1)
    faces.expect_face(widget, 19, what="level 19 from a wheel notch after the hover")
    steps.exit_by_double_click(widget)


def run(exe, hung_exe):
    failed = False
    for name, stopped_for in (("hover_does_not_wait_for_a_hung_window", HUNG_AFTER),
                              ("hover_does_not_wait_for_a_window_not_yet_counted_hung",
                               BUSY_FOR)):
        directory = d.new_directory("hung-foreground")
        widget = d.Widget(exe, directory)
        hung = HungWindow(os.path.abspath(hung_exe), directory)
        try:
            outcome = d.run_case(
                name, lambda: hover_does_not_wait_for_the_foreground(widget, hung, stopped_for),
                widget, directory)
        finally:
            hung.stop()
        failed = failed or outcome == "fail"
    directory = d.new_directory("answering")
    widget = d.Widget(exe, directory)
    hung = HungWindow(os.path.abspath(hung_exe), directory)
    try:
        outcome = d.run_case("hover_keeps_answering_while_it_waits",
                             lambda: hover_keeps_answering_while_it_waits(widget, hung),
                             widget, directory)
    finally:
        hung.stop()
    failed = failed or outcome == "fail"
    print("FAILED" if failed else "PASSED")
    return 1 if failed else 0


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more=1)


if __name__ == "__main__":
    sys.exit(main())
