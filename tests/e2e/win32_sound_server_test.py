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
import signal
import subprocess
import sys
import tempfile
import time

import e2e_env
import win32_driver as d
import win32_widget_test as w
from win32_driver import Failure



class PrivatePulse:
    """A PulseAudio server with one null sink, under a runtime directory of its own."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="sorami-pulse-")
        self.runtime = os.path.join(self.root, "xdg")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(os.path.join(self.root, "home"))
        self.socket = os.path.join(self.runtime, "pulse", "native")

    def start(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=os.path.join(self.root, "home"))
        env.pop("PULSE_SERVER", None)
        with open(os.path.join(self.root, "pulse.log"), "ab") as log:
            subprocess.run(["pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "-n",
                            "--use-pid-file=yes", "-L", "module-null-sink sink_name=speakers",
                            "-L", "module-native-protocol-unix", "-L", "module-always-sink"],
                           env=env, stderr=log, check=True)
        d.wait_for("the private sound server's socket", lambda: os.path.exists(self.socket))

    def pid(self):
        try:
            with open(os.path.join(self.runtime, "pulse", "pid")) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return None

    def stop(self):
        pid = self.pid()
        if pid is None:
            return
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        d.wait_for("the private sound server to end", lambda: not os.path.exists(f"/proc/{pid}"))

    def environment(self):
        return {"XDG_RUNTIME_DIR": self.runtime, "PULSE_SERVER": f"unix:{self.socket}"}

    def remove(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def expect_alive(widget, what):
    if widget.proc.poll() is not None:
        raise Failure(f"sorami.exe ended with {widget.proc.returncode} {what}")
    if d.popups():
        raise Failure(f"a window other than the widget showed {what}: {d.popups()}")
    widget.geometry()  # the widget window is still there


def click_mute_box(widget):
    time.sleep(w.PAST_DOUBLE_CLICK)
    widget.click(*w.MUTE_BOX)


def restart_of_the_sound_server(widget, pulse):
    pulse.start()
    widget.start()
    w.expect_face(widget, 20)  # each Wine process starts with its own share at full
    click_mute_box(widget)
    w.expect_still(widget, 20, box="ticked")

    pulse.stop()
    time.sleep(2 * w.PAST_A_POLL)  # a few polls with no server
    expect_alive(widget, "while its sound server was gone")
    click_mute_box(widget)
    w.expect_face(widget, 20, box="empty", what="the click shown while the server is gone")
    time.sleep(w.PAST_A_POLL)
    expect_alive(widget, "after a click without a sound server")

    pulse.start()
    time.sleep(2 * w.PAST_A_POLL)
    expect_alive(widget, "after its sound server returned")
    # Whatever the mixer kept while the server was gone, a click now must stick.
    shown = "ticked" if widget.face() == w.art.face(20, box="ticked") else "empty"
    other = "empty" if shown == "ticked" else "ticked"
    kept = "kept" if shown == "empty" else "dropped"
    print(f"note: the mute click made while the server was gone was {kept} by Wine's mixer")
    click_mute_box(widget)
    w.expect_still(widget, 20, box=other)  # read back by a poll: the mixer has it
    click_mute_box(widget)
    w.expect_still(widget, 20, box=shown)
    expect_alive(widget, "at the end")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.abspath(sys.argv[1])
    problem = d.environment_problem()
    if not problem and shutil.which("pulseaudio") is None:
        problem = "pulseaudio is not installed"
    if problem:
        return e2e_env.not_here(problem)
    pulse = PrivatePulse()
    saved = {key: os.environ.get(key) for key in ("XDG_RUNTIME_DIR", "PULSE_SERVER")}
    os.environ.update(pulse.environment())  # what the widget's Wine process inherits
    directory = d.new_directory("sound-server")
    widget = d.Widget(exe, directory)
    try:
        restart_of_the_sound_server(widget, pulse)
    except (Failure, subprocess.CalledProcessError) as failure:
        shot = d.save_screen(os.path.join(directory, "screen.ppm"))
        print(f"FAIL restart_of_the_sound_server: {failure}\n"
              f"     screenshot {shot}, files in {directory}, server log in {pulse.root}")
        return 1
    finally:
        widget.stop()
        pulse.stop()
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
    pulse.remove()
    shutil.rmtree(directory, ignore_errors=True)
    print("ok   restart_of_the_sound_server\nPASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
