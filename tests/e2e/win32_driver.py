"""Drives the real sorami.exe under Wine in an X display and reads it back.

Shared by the Windows tests and win32_screenshots.py. Python 3 standard
library only; the tools are xdotool, xwininfo, ImageMagick's import for screen
grabs and the X server's XFixes extension (through ctypes) for the cursor.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import e2e_env

SIZE = 32
TWIPS_PER_PIXEL = 15  # Wine's screen is 96 dots per inch unless a case sets another


class Failure(Exception):
    pass


class Skip(Exception):
    """A case that cannot be run here, with the reason."""


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def wait_for(what, probe, timeout=15.0, seen=None):
    """Polls until probe() gives something true; generous, never a timing check.

    seen() describes the last state for the failure message."""
    value = e2e_env.poll_until(probe, timeout)
    if not value:
        detail = f"; seen {seen()}" if seen else ""
        raise Failure(f"gave up waiting for {what}{detail}")
    return value


# --- The screen.


def grab_root():
    """The whole root window as (width, height, RGB bytes)."""
    data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                          check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by white space
    # (comments are allowed after '#').
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure(f"screen grab is not an 8-bit P6 image: {fields}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    if len(pixels) < width * height * 3:
        raise Failure(f"screen grab is short: {len(pixels)} bytes for {width}x{height}")
    return width, height, pixels


def crop(grab, left, top, width, height):
    screen_w, _, pixels = grab
    rows = []
    for y in range(top, top + height):
        start = (y * screen_w + left) * 3
        line = pixels[start:start + width * 3]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return rows


def save_screen(path, grab=None):
    """Writes the screen as a PPM (and a PNG beside it when ImageMagick can)."""
    width, height, pixels = grab or grab_root()
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels[:width * height * 3])
    png = os.path.splitext(path)[0] + ".png"
    if shutil.which("convert") and subprocess.run(["convert", path, png]).returncode == 0:
        return png
    return path


def pointer_to(x, y):
    run("xdotool", "mousemove", str(x), str(y))


def work_area():
    """The desktop's (left, top, right, bottom) less the window manager's panels."""
    words = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True,
                           text=True).stdout.replace(",", " ").split()
    numbers = [int(w) for w in words if w.isdigit()]
    if len(numbers) >= 4:
        left, top, width, height = numbers[:4]
    else:
        left, top = 0, 0
        width, height = map(int, run("xdotool", "getdisplaygeometry").split())
    return left, top, left + width, top + height


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_image():
    """The pointer's picture as the X server shows it: (width, height, hot spot,
    rows of 0xAARRGGBB), through the XFixes extension."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display for the cursor")
    try:
        found = xfixes.XFixesGetCursorImage(display)
        if not found:
            raise Failure("the X server gave no cursor image")
        image = found.contents
        rows = [[image.pixels[y * image.width + x] & 0xFFFFFFFF for x in range(image.width)]
                for y in range(image.height)]
        result = image.width, image.height, (image.xhot, image.yhot), rows
        x11.XFree(found)
        return result
    finally:
        x11.XCloseDisplay(display)


def visible_windows(*search):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", *search],
                           capture_output=True, text=True).stdout.split()
    return found


def geometry(window):
    """The window's (left, top, width, height) on the screen, or None once it is gone.

    From xwininfo's absolute corner: under a window manager that puts a frame
    around a window, xdotool counts the window's place in its frame twice."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True)
    if info.returncode != 0:
        return None
    values = {}
    for line in info.stdout.splitlines():
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError):
        return None


# The hover tip's title is its text, "NAME — 47 %" (shell/win32/tip_window.cpp).
TIP_TITLE = r" [0-9]+ %( |$)"


def tips():
    """The program's shown hover tips."""
    ours = set(visible_windows("--classname", "sorami"))
    return [window for window in visible_windows("--name", TIP_TITLE) if window in ours]


def managed(window):
    """Whether a window manager manages the window: it has placed it, and may move it."""
    state = subprocess.run(["xprop", "-id", window, "WM_STATE"], capture_output=True, text=True)
    return state.returncode == 0 and "window state:" in state.stdout


# The widgets' window titles: the output's, and the microphone's (started with
# MICROPHONE_OPTION).
OUTPUT_TITLE = "Form1"
MICROPHONE_TITLE = "マイク"
MICROPHONE_OPTION = "--microphone"


def widget_windows(title=OUTPUT_TITLE):
    return visible_windows("--name", f"^{title}$")


def popups():
    """Geometry of the program's shown windows other than the widgets and their hover
    tips: menus, boxes."""
    widgets = set(widget_windows()) | set(widget_windows(MICROPHONE_TITLE)) | set(tips())
    shown = []
    for window in visible_windows("--classname", "sorami"):
        where = geometry(window)
        if window not in widgets and where and where[2] > 1 and where[3] > 1:
            shown.append(where)
    return shown


# --- One running copy of the program.


class Widget:
    """A copy of sorami.exe in its own directory, so its sorami.ini is its own;
    with MICROPHONE, the microphone's widget of that copy (sorami-mic.ini)."""

    def __init__(self, exe, directory, scale=1, microphone=False):
        self.directory = directory
        self.scale = scale  # device pixels per face pixel
        self.exe = os.path.join(directory, "sorami.exe")
        if not os.path.exists(self.exe):
            shutil.copy(exe, self.exe)
        self.microphone = microphone
        self.title = MICROPHONE_TITLE if microphone else OUTPUT_TITLE
        self.ini = os.path.join(directory, "sorami-mic.ini" if microphone else "sorami.ini")
        self.proc = None
        self.pid = None  # of a widget that another process started
        self.window = None

    def start(self, environment=None):
        """Starts the widget with the options its kind takes, and ENVIRONMENT's
        variables beside the test's."""
        wait_for(f"earlier {self.title} widgets to close", lambda: not widget_windows(self.title),
                 timeout=10)
        pointer_to(5, 5)  # nothing under the pointer as the widget appears
        self.proc = self.launch(environment)
        self.window = wait_for(f"the {self.title} window", self._find_window)
        return self

    def launch(self, environment=None):
        """A process of this widget's kind, its window not waited for."""
        self.log = open(os.path.join(self.directory, "wine.log"), "ab")
        options = [MICROPHONE_OPTION] if self.microphone else []
        return subprocess.Popen(["wine", self.exe, *options], cwd=self.directory,
                                stdin=subprocess.DEVNULL, stdout=self.log,
                                stderr=subprocess.STDOUT, env={**os.environ, **(environment or {})})

    def adopt(self):
        """The widget of this kind that another process started: its window and,
        by the window's pid, its process."""
        self.window = wait_for(f"the {self.title} window", lambda: next(
            iter(widget_windows(self.title)), None))
        words = run("xprop", "-id", self.window, "_NET_WM_PID").split()
        if not words or not words[-1].isdigit():
            raise Failure(f"the {self.title} window names no process: {words}")
        self.pid = int(words[-1])
        return self

    def gone(self):
        """Whether an adopted widget's window and process have ended."""
        if self.window in widget_windows(self.title):
            return False
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return True
        # A zombie has ended too; its parent is Wine's, not the test's.
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except FileNotFoundError:
            return True

    def _find_window(self):
        if self.proc.poll() is not None:
            raise Failure(f"sorami.exe ended at once with {self.proc.returncode}")
        found = widget_windows(self.title)
        return found[0] if found else None

    def geometry(self):
        where = geometry(self.window)
        if where is None:
            raise Failure("the widget window is gone")
        return where

    def position(self):
        return self.geometry()[:2]

    def face(self):
        """The window's pixels as the screen shows them, scale x scale per face pixel."""
        left, top, _, _ = self.geometry()
        return crop(grab_root(), left, top, SIZE * self.scale, SIZE * self.scale)

    def at(self, x, y):
        """Moves the pointer to a point of the widget's face (the middle of an enlarged pixel)."""
        left, top, _, _ = self.geometry()
        pointer_to(left + x * self.scale + self.scale // 2, top + y * self.scale + self.scale // 2)

    def click(self, x, y, button=1):
        self.at(x, y)
        run("xdotool", "click", str(button))

    def drag(self, x, y, steps, settle=0.05, holding=None):
        """Presses at (x, y) of the face, moves by each (dx, dy) of steps, calls
        holding() if given while the button is still down, releases."""
        self.at(x, y)
        run("xdotool", "mousedown", "1")
        try:
            time.sleep(settle)
            for dx, dy in steps:
                run("xdotool", "mousemove_relative", "--", str(dx), str(dy))
                time.sleep(settle)
            if holding:
                holding()
        finally:
            run("xdotool", "mouseup", "1")

    def wheel(self, *notches):
        """Turns the wheel: +1 is one notch away from the user, -1 one toward."""
        for notch in notches:
            run("xdotool", "click", "4" if notch > 0 else "5")
            time.sleep(0.1)

    def open_menu(self, x=15, y=2):
        """Right-clicks the face; the menu opens with its corner under the pointer."""
        self.click(x, y, button=3)
        return wait_for("the context menu", popups, timeout=10)

    def menu_keys(self, *keys):
        """Types into the open menu; each Right waits for its submenu."""
        for key in keys:
            before = len(popups())
            run("xdotool", "key", key)
            if key == "Right":
                wait_for("the submenu", lambda: len(popups()) > before, timeout=10)
            else:
                time.sleep(0.2)
        wait_for("the menu to close", lambda: not popups(), timeout=10)

    def double_click(self, x=15, y=2):
        self.at(x, y)
        run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")

    def wait_exit(self):
        """The exit code; None for an adopted widget, whose code its parent reads."""
        if self.proc is None and self.pid:
            wait_for(f"the {self.title} widget to end", self.gone, timeout=60)
            self.pid = None
            return None
        try:
            code = self.proc.wait(timeout=60)  # generous: a busy machine
        except subprocess.TimeoutExpired:
            raise Failure("sorami.exe did not end")
        self.log.close()
        return code

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc:
            self.log.close()
        self.proc = None
        if self.pid:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.pid = None

    def settings(self):
        if not os.path.exists(self.ini):
            raise Failure(f"no settings file at {self.ini}")
        with open(self.ini, encoding="latin-1") as f:
            lines = [line.strip() for line in f]
        if not lines or lines[0] != "[Data]":
            raise Failure(f"the settings file does not start with [Data]: {lines}")
        return dict(line.split("=", 1) for line in lines if "=" in line)


# --- Other windows and the prefix's registry.


class Notepad:
    """Wine's notepad: an unrelated window that can take the foreground."""

    def __init__(self):
        self.proc = None
        self.pid = None  # the notepad process itself, which `wine` starts beside itself
        self.window = None

    def start(self, timeout=30.0):
        self.proc = subprocess.Popen(["wine", "notepad"], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for("Wine's notepad window", self._find_window, timeout=timeout)
        words = run("xprop", "-id", self.window, "_NET_WM_PID").split()
        self.pid = int(words[-1]) if words and words[-1].isdigit() else None
        # Without a window manager nothing keeps the widget above a bigger window,
        # so this one goes to a corner of its own.
        run("xdotool", "windowsize", self.window, "300", "200")
        run("xdotool", "windowmove", self.window, "20", "20")
        wait_for("notepad to move to (20,20) at 300x200",
                 lambda: geometry(self.window) == (20, 20, 300, 200),
                 seen=lambda: geometry(self.window))
        return self

    def _find_window(self):
        shown = [(where[2] * where[3], window)
                 for window in visible_windows("--classname", "^notepad")
                 if (where := geometry(window))]
        return max(shown)[1] if shown else None

    def middle(self):
        left, top, width, height = geometry(self.window) or (0, 0, 0, 0)
        return left + width // 2, top + height // 2

    def click(self):
        """A click into its text, which makes it the foreground window."""
        pointer_to(*self.middle())
        run("xdotool", "click", "1")

    def shown(self):
        return self.window in visible_windows("--classname", "^notepad")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        if self.proc:
            self.proc.wait()
        if self.pid:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.proc = self.pid = self.window = None


DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


def registry_value(key, name):
    """A value as `wine reg query` prints it, or None when there is none."""
    result = subprocess.run(["wine", "reg", "query", key, "/v", name],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return None
    # "    NAME    REG_KIND    DATA": four blanks apart, as a name may hold blanks.
    for line in result.stdout.splitlines():
        found = re.fullmatch(r"\s+(.*?)\s{4}(REG_\w+)(?:\s{4}(.*))?", line)
        if found and found.group(1) == name:
            return (found.group(3) or "").strip()
    return None


def set_registry_value(key, name, value, kind="REG_SZ"):
    """Writes a value (a DWORD as its decimal or 0x text); None deletes it."""
    if value is None:
        subprocess.run(["wine", "reg", "delete", key, "/v", name, "/f"], capture_output=True)
    else:
        run("wine", "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f")


def restart_wineserver():
    """Ends this prefix's server and its services and starts them again, so that
    settings a process reads once (the display's DPI) take effect. Output goes
    nowhere: started services keep whatever they inherit open."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-k"], **quiet)
    subprocess.run(["wineserver", "-w"], **quiet)
    subprocess.run(["wineserver", "-p"], **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], **quiet)


def environment_problem():
    """Why the widget cannot be driven here, or None."""
    if not os.environ.get("DISPLAY"):
        return "no DISPLAY"
    if not os.environ.get("WINEPREFIX"):
        return "no WINEPREFIX"
    for tool in ("xdotool", "xprop", "xwininfo", "import", "wine"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    return None


def new_directory(name):
    return tempfile.mkdtemp(prefix=f"sorami-{name}-")


def run_case(name, case, widget, directory):
    """Runs case() with WIDGET and stops it; prints and returns "ok",
    "skip" or "fail". A failed case keeps its files and a screenshot."""
    try:
        case()
    except Skip as reason:
        widget.stop()
        print(f"skip {name}: {reason}")
        outcome = "skip"
    except (Failure, subprocess.CalledProcessError) as failure:
        shot = save_screen(os.path.join(directory, "screen.ppm"))
        widget.stop()
        print(f"FAIL {name}: {failure}\n     screenshot {shot}, files in {directory}")
        return "fail"
    else:
        widget.stop()
        print(f"ok   {name}")
        outcome = "ok"
    shutil.rmtree(directory, ignore_errors=True)
    return outcome


def case_list():
    """The cases of a test file, in the order defined, and the decorator that adds one."""
    cases = []

    def case(function):
        cases.append(function)
        return function

    return cases, case


def run_cases(cases, chosen, start):
    """Runs each of CASES in this shard (only the CHOSEN names, if any), each on a
    widget of its own: start(directory) gives the widget and what the case is called
    with. Prints a line a case and one for the run; returns the exit code."""
    failed = skipped = 0
    for index, function in enumerate(cases):
        name = function.__name__
        if chosen and name not in chosen or not e2e_env.in_shard(index):
            continue
        directory = new_directory(name[:24])
        widget, argument = start(directory)
        outcome = run_case(name, lambda: function(argument), widget, directory)
        failed += outcome == "fail"
        skipped += outcome == "skip"
    note = f" ({skipped} skipped)" if skipped else ""
    print(f"FAILED ({failed} cases){note}" if failed else f"PASSED{note}")
    return 1 if failed else 0


def main_of_one_case(usage, name, case, directory_name, **widget_options):
    """The whole main() of a test file with one case against sorami.exe (argv[1]):
    case(widget) runs on a widget of its own; the exit code for ctest."""
    def run(exe):
        directory = new_directory(directory_name)
        widget = Widget(exe, directory, **widget_options)
        return 1 if run_case(name, lambda: case(widget), widget, directory) == "fail" else None

    return e2e_env.main(usage, run, environment_problem)
