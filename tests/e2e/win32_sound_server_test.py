#!/usr/bin/env python3
"""sorami.exe under Wine while its sound server goes away and comes back.

Usage: win32_sound_server_test.py PATH_TO_SORAMI_EXE

The widget runs against a PulseAudio server of this test's own, which is
stopped and started again while the widget runs: the widget must stay up
without an error box, and once the server is back its mute box clicks must
reach the mixer (a poll reads them back). Needs what
win32_widget_test.py needs, and pulseaudio; exits 77 (skipped) without them.
"""

import os
import shutil
import subprocess
import sys
import time

import e2e_env
import faces
import sound_servers
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure



class PrivatePulse(sound_servers.PulseAudio):
    """A PulseAudio server with one null sink, under a runtime directory of its own."""

    def __init__(self):
        super().__init__(sinks=["speakers"], prefix="sorami-pulse-")


def expect_alive(widget, what):
    if widget.proc.poll() is not None:
        raise Failure(f"sorami.exe ended with {widget.proc.returncode} {what}")
    if d.popups():
        raise Failure(f"a window other than the widget showed {what}: {d.popups()}")
    widget.geometry()  # the widget window is still there


def click_mute_box(widget):
    time.sleep(steps.PAST_DOUBLE_CLICK)
    widget.click(*faces.MUTE_BOX)


def restart_of_the_sound_server(widget, pulse):
    pulse.start()
    widget.start()
    faces.expect_face(widget, 20)  # each Wine process starts with its own share at full
    click_mute_box(widget)
    faces.expect_still(widget, 20, box="ticked")

    pulse.stop()
    time.sleep(2 * faces.PAST_A_POLL)  # a few polls with no server
    expect_alive(widget, "while its sound server was gone")
    click_mute_box(widget)
    faces.expect_face(widget, 20, box="empty", what="the click shown while the server is gone")
    time.sleep(faces.PAST_A_POLL)
    expect_alive(widget, "after a click without a sound server")

    pulse.start()
    time.sleep(2 * faces.PAST_A_POLL)
    expect_alive(widget, "after its sound server returned")
    # Whatever the mixer kept while the server was gone, a click now must stick.
    shown = "ticked" if widget.face() == faces.art.face(20, box="ticked") else "empty"
    other = "empty" if shown == "ticked" else "ticked"
    kept = "kept" if shown == "empty" else "dropped"
    print(f"note: the mute click made while the server was gone was {kept} by Wine's mixer")
    click_mute_box(widget)
    faces.expect_still(widget, 20, box=other)  # read back by a poll: the mixer has it
    click_mute_box(widget)
    faces.expect_still(widget, 20, box=shown)
    expect_alive(widget, "at the end")


def problem():
    found = d.environment_problem()
    if not found and shutil.which("pulseaudio") is None:
        found = "pulseaudio is not installed"
    return found


def run(exe):
    pulse = PrivatePulse()
    saved = {key: os.environ.get(key) for key in ("XDG_RUNTIME_DIR", "PULSE_SERVER")}
    os.environ.update(pulse.reach)  # what the widget's Wine process inherits
    directory = d.new_directory("sound-server")
    widget = d.Widget(exe, directory)
    try:
        restart_of_the_sound_server(widget, pulse)
    except (Failure, subprocess.CalledProcessError, sound_servers.ServerFailure) as failure:
        shot = d.save_screen(os.path.join(directory, "screen.ppm"))
        kept = pulse.keep("the test failed") if not pulse.kept else "see above"
        print(f"FAIL restart_of_the_sound_server: {failure}\n"
              f"     screenshot {shot}, files in {directory}; {kept}")
        return 1
    finally:
        widget.stop()
        pulse.close()
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
    shutil.rmtree(directory, ignore_errors=True)
    print("ok   restart_of_the_sound_server")


def main():
    return e2e_env.main(__doc__, run, problem)


if __name__ == "__main__":
    sys.exit(main())
