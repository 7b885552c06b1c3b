"""The Linux microphone's widget on a sound server of the test's own.

Started here with --microphone (Microphone), or by the output's widget's menu
item (Opened: found by its window class, its process by the window's
_NET_WM_PID); the sources of the server (remap sources of the stand-in sink's
monitor, which both servers make alike), recordings (parecord, pw-record) and
the menu's check marks read from its pixels.
"""

import os
import select
import signal
import subprocess
import time

import e2e_env
import linux_server_cases as cases
from linux_widget import Failure, wait_for
from sound_servers import WAIT

OPTION = "--microphone"
CLASS = "^sorami-microphone$"
WM_CLASS = '"sorami-microphone", "Sorami-microphone"'
MIC_INI = "sorami-mic.ini"
OUTPUT_INI = "sorami.ini"
# The output's menu: ﾏｲｸも表示する is the row after ログオン時に起動.
SHOW_MICROPHONE = ["Down"] * 7 + ["Return"]
SHOW_MICROPHONE_ROW = 6
LOGIN = ["Down"] * 6 + ["Return"]  # ログオン時に起動, in either widget's menu
# The microphone's menu down to 入力元, which opens with its first row selected.
TO_INPUTS = ["Down"] * 5 + ["Right"]
# Both menus' rows at the top level; the output's has ﾏｲｸも表示する too.
OUTPUT_MENU_ROWS = 9
BOX_RIGHT = 22  # the check boxes' column ends before the captions


def out(*args, env=None):
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout


def microphone_windows():
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--class", CLASS],
                          capture_output=True, text=True).stdout.split()


def window_class(window):
    return out("xprop", "-id", window, "-notype", "WM_CLASS").split("=", 1)[1].strip()


def window_pid(window):
    return int(out("xdotool", "getwindowpid", window).strip())


def process_state(pid):
    """The process's state letter ("S", "R", "Z" for a zombie), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return None


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


class Faced:
    """A face for faces.expect_face: the window's pixels, at the test display's 1x."""

    scale = 1

    def face(self):
        return self.pixels()


class Microphone(Faced, cases.Widget):
    """The microphone's widget started here, in a server's environment."""

    def __init__(self, exe, config, env, wait=True, args=(OPTION,)):
        self.log = open(os.path.join(config, "sorami-mic.log"), "w+")
        self.proc = subprocess.Popen([exe, *args], env=dict(env, XDG_CONFIG_HOME=config),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None
        if wait:
            self.shown()

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"the microphone's widget ended at once with {self.proc.returncode}: "
                          f"{self.output()}")
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(self.proc.pid), "--class", CLASS],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None


class _Adopted:
    """The process of a widget that another one started: no Popen of ours."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        state = process_state(self.pid)
        return None if state not in (None, "Z") else 0

    def send_signal(self, how):
        if self.poll() is None:
            os.kill(self.pid, how)

    def kill(self):
        self.send_signal(signal.SIGKILL)

    def wait(self, timeout=None):
        if not wait_for("the microphone's process to end", lambda: self.poll() is not None,
                        timeout=timeout or 30):
            raise subprocess.TimeoutExpired("sorami", timeout)
        return 0


class Opened(Faced, cases.Widget):
    """The microphone's widget that the output's widget started; its lines go to
    the output's log, as it shares the output's standard streams."""

    def __init__(self, window, opener):
        self.window = window
        self.opener = opener
        self.proc = _Adopted(window_pid(window))
        self.log = None

    def output(self):
        return self.opener.output()

    def _find_window(self):
        found = microphone_windows()
        return found[0] if found else None

    def wait_exit(self):
        self.proc.wait()
        return 0

    def kill(self):
        self.proc.kill()


def opened_by(output, timeout=15.0):
    """The microphone's widget that OUTPUT's menu started, once its window shows."""
    window = wait_for("the microphone's window", lambda: (w := microphone_windows()) and w[0],
                      timeout=timeout)
    return Opened(window, output)


def pick(widget, keys):
    time.sleep(0.6)  # past the double-click time since the last press
    widget.menu(15, 2, keys)
    wait_for("the menu to close", lambda: not widget.popups())


def menu_picture(widget):
    """Opens WIDGET's context menu, grabs it and closes it: (width, height, RGB bytes)."""
    time.sleep(0.6)
    widget.at(15, 2)
    subprocess.run(["xdotool", "click", "3"], check=True)
    menu = wait_for("the context menu", widget.popups)[0]
    shell = out("xdotool", "getwindowgeometry", "--shell", menu)
    values = dict(line.split("=", 1) for line in shell.split())
    left, top, width, height = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                          f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for("the menu to close", lambda: not widget.popups())
    return width, height, raw


def dark_pixels(picture, row, rows=OUTPUT_MENU_ROWS):
    """How many near-black pixels the check box column of top-level row ROW (of
    ROWS) holds: an empty box's border has some, a tick about as many again."""
    width, height, raw = picture
    top, bottom = int(row * height / rows) + 1, int((row + 1) * height / rows) - 1
    return sum(1 for x in range(min(BOX_RIGHT, width)) for y in range(top, bottom)
               if sum(raw[(y * width + x) * 3:][:3]) < 150)


def expect_mark(output, marked, context):
    """ﾏｲｸも表示する's check mark in OUTPUT's menu shows (MARKED) or not, against
    ログオン時に起動's box just above it, unchecked in these tests."""
    picture = menu_picture(output)
    ours = dark_pixels(picture, SHOW_MICROPHONE_ROW)
    login = dark_pixels(picture, SHOW_MICROPHONE_ROW - 1)
    if marked != (ours > login + 8):
        raise Failure(f"{context}: the mark's box has {ours} dark pixels against {login} in an "
                      f"empty one; expected it {'ticked' if marked else 'empty'}")


def add_source(server, name, description=None):
    """A source of its own: a remap of the stand-in sink's monitor (both servers load
    it alike, and it is no monitor itself), on PipeWire recorded from once; its
    module's index."""
    arguments = [f"source_name={name}", f"master={server.sinks[0]}.monitor"]
    if description:
        arguments.append(f"source_properties=device.description={description}")
    module = server.pactl("load-module", "module-remap-source", *arguments).stdout.strip()
    server.wait(f"the source {name}", lambda: name in source_names(server))
    if server.name == "PipeWire":
        record_a_moment(server, name)
    return module


def record_a_moment(server, name, size=4096):
    """Reads SIZE bytes recorded from the source, then waits for that stream to go.

    PipeWire 1.4 holds back a volume written to a virtual source that has never run
    (it has no format yet) and reports its first one until it runs; a sound card's
    source takes its volume on the card at once. Once run, the source takes writes.
    (PulseAudio takes them anyway, and a new remap source there first records after
    nearly 2 s.)"""
    # A short latency: else the first data comes after about 2 s.
    proc = subprocess.Popen(["parecord", "--raw", "--latency-msec=20", f"--device={name}"],
                            env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    read = 0
    try:
        deadline = time.monotonic() + WAIT
        while read < size and time.monotonic() < deadline:
            ready, _, _ = select.select([proc.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(proc.stdout.fileno(), size - read)
                if not chunk:
                    break
                read += len(chunk)
    finally:
        proc.kill()
        proc.wait()
        proc.stdout.close()
    if read < size:
        raise Failure(f"parecord from {name} gave {read} of {size} bytes")
    server.wait(f"the moment's recording from {name} to end",
                lambda: name not in recordings(server).values())


def source_names(server):
    run = server.pactl("list", "short", "sources", check=False)
    return [line.split()[1] for line in run.stdout.splitlines() if line.split()]


def default_source(server):
    run = server.pactl("get-default-source", check=False)
    return run.stdout.strip() if run.returncode == 0 else None


def set_default_source(server, name):
    def taken():
        if default_source(server) == name:
            return True
        server.pactl("set-default-source", name, check=False)
        return default_source(server) == name

    server.wait(f"{name} as the default source", taken)


def source_percent(server, name):
    out_ = server.pactl("get-source-volume", name).stdout
    return int(out_.split("/")[1].strip().rstrip("%"))


def set_source_percent(server, name, percent):
    """Writes the source's volume until it shows."""
    def written():
        server.pactl("set-source-volume", name, f"{percent}%")
        return e2e_env.poll_until(lambda: source_percent(server, name) == percent, 1.0)

    server.wait(f"the source {name} at {percent} %", written)


def source_muted(server, name):
    return "yes" in server.pactl("get-source-mute", name).stdout


def start_server_with_sources(server, sources=("mic1",), percent=50):
    server.sinks = ["speakers"]
    server.start()
    server.pactl("set-sink-volume", "speakers", "50%")
    for name in sources:
        add_source(server, name, description=name.capitalize())
        set_source_percent(server, name, percent)
        server.pactl("set-source-mute", name, "0")
    set_default_source(server, sources[0])


class Recording:
    """A program recording from SOURCE (parecord, or PipeWire's pw-record) until closed."""

    def __init__(self, server, source, tool="parecord", name=None):
        self.tool = tool
        if tool == "pw-record":
            args = ["pw-record", f"--target={source}", "/dev/null"]
        else:
            args = ["parecord", f"--device={source}", "--raw"]
            if name:
                args.append(f"--client-name={name}")
        # A name in Japanese needs a UTF-8 locale, which the servers' own "C" is not.
        self.proc = subprocess.Popen(args, env=dict(server.env, LC_ALL="C.UTF-8"),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def recordings(server):
    """Each recording stream by its program's name (a module's own as "module N"),
    with the name of the source it records from."""
    names = {line.split()[0]: line.split()[1]
             for line in server.pactl("list", "short", "sources").stdout.splitlines()
             if line.split()}
    return cases.stream_places(server, "source-outputs", "Source Output #", "Source",
                               "application.name", names)


def input_rows(server):
    """The sources the 入力元 submenu lists, in the server's order: no monitors."""
    rows = []
    for line in server.pactl("list", "short", "sources").stdout.splitlines():
        words = line.split()
        if words and not words[1].endswith(".monitor"):
            rows.append(words[1])
    return rows
