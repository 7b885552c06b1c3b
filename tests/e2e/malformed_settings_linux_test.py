#!/usr/bin/env python3
"""The table of malformed settings files against the real Linux widget.

Usage: malformed_settings_linux_test.py PATH_TO_SORAMI [CASE ...]

Each case writes its settings file into a fresh XDG_CONFIG_HOME, starts the
widget in the X display against the sound server, checks that its window is
shown on the screen, that the sink's volume is in range (at the restored level
when the file restores one, untouched otherwise) and that the face shows the
sink's level with the knob size the file asks for, ends it by the context menu's exit, and compares the lines it
does not own. Needs what linux_widget_test.py needs; exits 77 without it.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import e2e_env
import faces
import linux_widget as lw
import malformed_settings as table
from faces import Failure as FaceFailure
from linux_widget import Failure

START_VOLUME = 50


def on_screen(widget):
    x, y, w, h = widget.geometry()
    screen_w, screen_h = map(int, lw.out("xdotool", "getdisplaygeometry").split())
    return x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h


class Face:
    """The Linux widget's face in the form the Windows face checks take."""

    scale = 1  # the test display runs at 96 dpi

    def __init__(self, widget):
        self.face = widget.pixels


def exit_by_menu(widget):
    widget.menu(*faces.BACKGROUND, table.EXIT_KEYS)
    code = widget.wait_exit()
    if code != 0:
        raise Failure(f"the menu's exit ended with {code}: {widget.output()}")


def run_case(exe, case):
    lw.out("pactl", "set-sink-volume", lw.SINK, f"{START_VOLUME}%")
    lw.out("pactl", "set-sink-mute", lw.SINK, "0")
    config = tempfile.mkdtemp(prefix=f"sorami-malformed-{case.name[:20]}-")
    path = os.path.join(config, "sorami.ini")
    if case.content is None:
        os.mkdir(path)
    else:
        with open(path, "wb") as f:
            f.write(case.content)
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
    widget = lw.Widget(exe, config)
    try:
        lw.wait_for("the window on the screen", lambda: on_screen(widget))
        if case.level is None:
            percent = lw.volume_percent()
            if percent != START_VOLUME:
                raise Failure(f"the sink's volume went from {START_VOLUME}% to {percent}% "
                              "without a volume to restore")
        else:
            lw.wait_for(f"the sink at the restored level {case.level}",
                        lambda: lw.volume_percent() == case.level * 5)
        # The same artwork as the Windows build, pixel for pixel.
        faces.expect_face(Face(widget), lw.volume_percent() // 5, case.knob)
        exit_by_menu(widget)
    finally:
        widget.kill()
    try:
        if case.content is None:
            if not os.path.isdir(path):
                raise Failure("the directory in the settings file's place is gone")
            return "nothing to keep"
        with open(path, "rb") as f:
            after = f.read()
        table.expect_foreign_lines_kept(case.content, after, Failure)
        return None
    finally:
        shutil.rmtree(config, ignore_errors=True)


def run(exe, *chosen):
    lw.out("pactl", "set-default-sink", lw.SINK)
    return table.run_table(lambda case: run_case(exe, case), chosen, (Failure, FaceFailure))


def main():
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(lw.SINK), more="*")


if __name__ == "__main__":
    sys.exit(main())
