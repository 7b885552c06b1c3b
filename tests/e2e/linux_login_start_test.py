#!/usr/bin/env python3
"""The real Linux widget's ログオン時に起動 against the desktop's real launchers.

Usage: linux_login_start_test.py PATH_TO_SORAMI

A system-wide autostart entry (in the test's own XDG_CONFIG_DIRS, never
/etc/xdg) that starts this copy, by its path or by its name on the PATH,
shows checked, and unchecking writes the user's entry with Hidden=true; a
user's hidden entry, or a more important system folder's, shows unchecked.
systemd's autostart generator, run on the same folders, makes a unit where
the widget says it starts and none where it says not. A copy in a folder whose
path the launchers refuse ('%', quotes, '$', a backslash) writes no entry and
says why on stderr; one in a folder of spaces, Japanese and emoji writes an
entry that GLib's `gio launch` and the generator both start.

Needs DISPLAY with a window manager and PulseAudio with the sink "speakers"
(private_env.py); exits 77 (skipped) when either or a tool is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
from linux_widget import (LOGIN, SINK, Failure, Widget, level_knob_top,  # noqa: E402
                          reset_sink, wait_for)

GENERATOR = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator"
UNIT = "app-sorami@autostart.service"


class Folders:
    """A user's XDG_CONFIG_HOME and two system-wide folders, the first the more important."""

    def __init__(self, config):
        self.config = config
        self.system = [os.path.join(config, "xdg-first"), os.path.join(config, "xdg-second")]
        self.env = {"XDG_CONFIG_HOME": config, "XDG_CONFIG_DIRS": ":".join(self.system)}
        self.user_entry = os.path.join(config, "autostart", "sorami.desktop")

    def system_entry(self, which, text):
        path = os.path.join(self.system[which], "autostart", "sorami.desktop")
        if text is None:
            os.remove(path)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def user_text(self):
        try:
            with open(self.user_entry, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def generated(self, path_env):
        """The ExecStart line of the unit systemd's generator makes from these
        folders, or None when it makes none."""
        out = tempfile.mkdtemp(prefix="sorami-units-", dir=self.config)
        try:
            env = dict(os.environ, **self.env, PATH=path_env)
            run = subprocess.run([GENERATOR, out, out, out], env=env, capture_output=True,
                                 text=True, timeout=30)
            if run.returncode != 0:
                raise Failure(f"the generator failed: {run.stderr}")
            unit = os.path.join(out, UNIT)
            if not os.path.exists(unit):
                return None
            with open(unit, encoding="utf-8") as f:
                return next((line for line in f.read().splitlines()
                             if line.startswith("ExecStart=")), "")
        finally:
            shutil.rmtree(out, ignore_errors=True)


def pick(widget):
    time.sleep(0.6)  # past the double-click time since the last press
    widget.menu(15, 2, LOGIN)
    wait_for("the menu to close", lambda: not widget.popups())


def entry_for(program):
    return f"[Desktop Entry]\nType=Application\nName=Sorami (system)\nExec={program}\n"


def system_entry(exe, config):
    """The entry that applies is read, and unchecking stops a system-wide one."""
    program = os.path.realpath(exe)
    folders = Folders(config)
    # The system entry names the widget as a package's would: by name, on the PATH.
    path_env = os.path.dirname(program) + ":" + os.environ.get("PATH", "/usr/bin:/bin")
    folders.system_entry(1, entry_for("sorami"))
    if not folders.generated(path_env):
        raise Failure("the generator makes no unit of the test's system entry")
    widget = Widget(exe, config, dict(folders.env, PATH=path_env))
    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))

        def expect(context, hidden, starts):
            text = wait_for(f"{context}: the user's entry",
                            lambda: (folders.user_text() or "").endswith("\n") and
                            folders.user_text())
            if ("\nHidden=true\n" in text) != hidden:
                raise Failure(f"{context}: the user's entry is {text!r}")
            checked = subprocess.run(["desktop-file-validate", folders.user_entry],
                                     capture_output=True, text=True)
            if checked.returncode != 0 or checked.stdout.strip():
                raise Failure(f"{context}: desktop-file-validate: {checked.stdout}")
            unit = folders.generated(path_env)
            if bool(unit) != starts or (starts and program not in unit):
                raise Failure(f"{context}: the generator's unit runs {unit!r}")

        # Checked, as the system entry starts it: the pick turns it off.
        pick(widget)
        expect("unchecked over the system entry", hidden=True, starts=False)
        pick(widget)
        expect("checked again", hidden=False, starts=True)
        pick(widget)
        expect("unchecked again", hidden=True, starts=False)

        # A hidden entry in the more important folder hides the other's: unchecked,
        # so a pick writes ours, and the next removes it, nothing else to stop.
        os.remove(folders.user_entry)
        folders.system_entry(0, entry_for(program) + "Hidden=true\n")
        if folders.generated(path_env):
            raise Failure("the generator starts an entry hidden in the more important folder")
        pick(widget)
        expect("checked under a hidden system entry", hidden=False, starts=True)
        pick(widget)
        wait_for("the user's entry removed", lambda: folders.user_text() is None)
        if widget.output():
            raise Failure(f"the widget said: {widget.output()}")
        widget.terminate("after the system entries")
    finally:
        widget.kill()


def copy_into(config, folder, exe):
    where = os.path.join(config, "copies", folder)
    os.makedirs(where)
    copy = os.path.join(where, "sorami")
    shutil.copy2(exe, copy)
    return copy


def running(program):
    """The processes whose executable is PROGRAM."""
    found = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == program:
                found.add(int(pid))
        except OSError:
            pass
    return found


def launched_by_gio(folders, copy):
    """gio launch ENTRY starts the copy, which is ended again."""
    before = running(copy)
    # What it starts inherits its output: into a file, not a pipe that gio's end would wait on.
    with tempfile.TemporaryFile("w+") as said:
        run = subprocess.run(["gio", "launch", folders.user_entry], stdout=said, stderr=said,
                             env=dict(os.environ, **folders.env), timeout=30)
        if run.returncode != 0:
            said.seek(0)
            raise Failure(f"gio launch {folders.user_entry}: {said.read().strip()}")
    started = wait_for("the copy gio started", lambda: running(copy) - before)
    for pid in started:
        os.kill(pid, signal.SIGKILL)


def paths(exe, config):
    """A folder the launchers refuse writes no entry and says why; any other starts."""
    folders = Folders(config)
    for folder, char in (("100%", "%"), ("say \"hi\"", '"'), ("it's", "'"), ("$HOME", "$"),
                         ("back\\slash", "\\")):
        copy = copy_into(config, folder, exe)
        widget = Widget(copy, config, folders.env)
        try:
            wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
            pick(widget)
            line = wait_for(f"{folder}: the line on stderr", widget.output)
            expected = (f"sorami: cannot start at login from {copy}: the desktop's launchers "
                        f"refuse a path with {char} in it")
            if line != expected:
                raise Failure(f"{folder}: said {line!r}, expected {expected!r}")
            if folders.user_text() is not None:
                raise Failure(f"{folder}: an entry was written: {folders.user_text()!r}")
            widget.terminate(f"after {folder}")
        finally:
            widget.kill()

    copy = copy_into(config, "ソラミ 🎧 (a;b)", exe)
    widget = Widget(copy, config, folders.env)
    try:
        wait_for("the knob at level 10", lambda: widget.knob_top() == level_knob_top(50))
        pick(widget)
        wait_for("the entry", lambda: folders.user_text())
        unit = folders.generated(os.environ.get("PATH", "/usr/bin:/bin"))
        if not unit or copy not in unit:
            raise Failure(f"the generator's unit for {copy} runs {unit!r}")
        launched_by_gio(folders, copy)
        if widget.output():
            raise Failure(f"the widget said: {widget.output()}")
        widget.terminate("after the odd folder")
    finally:
        widget.kill()


def run(exe):
    reset_sink()
    cases = [("system entry", system_entry), ("paths", paths)]
    config = tempfile.mkdtemp(prefix="sorami-login-")
    try:
        e2e_env.run_cases("SORAMI_LOGIN_CASES", [
            (name, lambda case=case: case(exe, config)) for name, case in cases])
    finally:
        shutil.rmtree(config, ignore_errors=True)


def main():
    tools = ("xdotool", "import", "pactl", "gio", "desktop-file-validate", GENERATOR)
    return e2e_env.main(__doc__, run, lambda: e2e_env.linux_problem(SINK, tools),
                        failures=(Failure,))


if __name__ == "__main__":
    sys.exit(main())
