#!/usr/bin/env python3
"""A private desktop for one end-to-end test: its own X display with a window
manager, its own sound server and its own Wine prefix, so that tests run side
by side, with each other and with other runs on the same machine.

As a command, around a test (this is how CMake's sorami_e2e_test runs them):

    private_env.py [--display] [--wm] [--pulse | --pipewire] [--wine] [--dir DIR] -- COMMAND...

starts what is asked for, runs COMMAND with the variables that reach it, then
stops all it started (by process id, also when COMMAND fails or the run is
interrupted) and exits with COMMAND's code.

- --display: Xvfb at 1024x768x24, its number chosen by the server itself (DISPLAY).
- --wm: openbox on that display, once it has claimed the screen (implies --display).
- --pulse: PulseAudio with the null sink "speakers", in a private runtime
  directory (XDG_RUNTIME_DIR, PULSE_SERVER). Without it the test still gets an
  empty runtime directory of its own and no PULSE_SERVER, so nothing reaches
  a desktop's sound server by chance.
- --pipewire: the same with PipeWire, WirePlumber and pipewire-pulse instead
  (sound_servers.PipeWire), for tests that run against both servers.
- --wine: a copy of a prepared prefix (WINEPREFIX, WINEDEBUG,
  WINEDLLOVERRIDES) with its wineserver and services running. The prepared
  prefix is made once (wineboot, the Japanese font links of
  tests/env/wine_fonts.sh) and kept, keyed on the Wine version and that set-up,
  under $SORAMI_WINE_PREFIXES (default build/wine-prefixes in the source tree);
  a copy links its large system files and copies the rest. Every test has its
  own wineserver, so a test may restart it.
- --dir: where the logs and the prefix copy go (default: a new directory under
  the system's temporary directory). It is emptied at the start and removed at
  the end when the test passed or was skipped; after a failure the logs stay there.

SORAMI_ENV_DIR names that directory for the test. A missing tool ends the run
with e2e_env's rule: skipped (77) outside ./test, failed inside it.

`private_env.py --prepare-wine` only makes the prepared prefix, so that ./test
can do it while the builds run.

From Python, a test that needs more displays (other sizes, window managers,
DPIs) uses Display directly, and Environment for the whole set.
"""

import argparse
import contextlib
import ctypes
import fcntl
import hashlib
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_env  # noqa: E402
import sound_servers  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
SINK = "speakers"
# The title of the window that shows a window manager takes windows on.
PROBE = "sorami-test-wm-probe"
# No .NET or HTML engine to install, no menu entries written into the user's home.
WINE_DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
# Large files that Wine only reads: a prefix copy links them instead of copying.
WINE_LINKED = {".dll", ".exe", ".drv", ".sys", ".nls", ".acm", ".ocx", ".cpl", ".vxd", ".tlb",
               ".ax", ".ds", ".com", ".msstyles"}


class StartFailure(Exception):
    """Something asked for could not be started; the message says what and where its log is."""


def _die_with_parent():
    """Runs in each started server before exec: it ends when this process ends, even by SIGKILL."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    # Not in the caller's terminal process group: Ctrl-C reaches this process,
    # which then stops the servers in order.
    os.setpgid(0, 0)


def _wait(what, probe, timeout, log=None):
    value = e2e_env.poll_until(probe, timeout, interval=0.05)
    if not value:
        where = f"; see {log}" if log else ""
        raise StartFailure(f"gave up waiting for {what}{where}")
    return value


def _wait_quietly(probe, timeout):
    """Like _wait, but gives False when the time is up."""
    return e2e_env.poll_until(probe, timeout, interval=0.05) or False


class _Processes:
    """Servers started here, stopped in reverse order by their process ids."""

    def __init__(self, workdir):
        self.workdir = Path(workdir)
        self.procs = []

    def start(self, name, args, env, **options):
        log = self.workdir / f"{name}.log"
        with open(log, "ab") as out:
            proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, preexec_fn=_die_with_parent,
                                    **options)
        self.procs.append((name, proc))
        return proc, log

    def stop(self):
        for _, proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs = []


class Display(_Processes):
    """A private Xvfb, optionally with a window manager on it.

    env is os.environ (or base) with DISPLAY set to it. dpi sets the server's
    resolution, size its screen; extra goes to Xvfb as it stands."""

    def __init__(self, workdir, wm=None, size="1024x768x24", dpi=None, extra=(), base=None,
                 name="xvfb"):
        super().__init__(workdir)
        base = dict(os.environ if base is None else base)
        try:
            self.number = self._start_server(name, size, dpi, extra, base)
            self.env = dict(base, DISPLAY=f":{self.number}")
            if wm:
                self.start_wm(wm)
        except BaseException:
            self.stop()
            raise

    def _start_server(self, name, size, dpi, extra, env):
        read_end, write_end = os.pipe()
        # -noreset: what clients set on the server (resources) outlives them.
        args = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
                "-ac", "-noreset"]
        if dpi:
            args += ["-dpi", str(dpi)]
        try:
            proc, log = self.start(name, args + list(extra), env, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        # The server picks a free number itself and writes it: no race with
        # another display starting at the same moment, here or in a chroot.
        answer = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not answer.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or proc.poll() is not None:
                    raise StartFailure(f"Xvfb gave no display number; see {log}")
                if select.select([pipe], [], [], min(left, 0.5))[0]:
                    chunk = pipe.read(16)
                    if not chunk:
                        raise StartFailure(f"Xvfb ended before it had a display; see {log}")
                    answer += chunk
        return int(answer.strip())

    def start_wm(self, wm="openbox"):
        home = self.workdir / f"{wm}-home"
        home.mkdir(parents=True, exist_ok=True)
        env = dict(self.env, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"))
        if wm == "openbox":
            args = ["openbox", "--sm-disable"]
        elif wm == "i3":
            config = home / "i3.conf"
            # A tiling manager as a widget's user has it.
            config.write_text(tiling_wm_lines())
            args = ["i3", "-c", str(config)]
        else:
            raise ValueError(f"unknown window manager {wm!r}")
        manager, log = self.start(wm, args, env)
        _wait(f"{wm} to manage the screen", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
            env=self.env).stdout, 20, log)
        self._wait_mapping(wm, manager, log)

    def _wait_mapping(self, wm, manager, log):
        """Until the manager maps what a client maps. Its check window comes first, and a
        window mapped while the manager still starts can be left unmapped for good: a probe
        window it has shown proves it is past that."""
        deadline = time.monotonic() + 60
        while True:
            probe = subprocess.Popen(["xlogo", "-geometry", "8x8+0+0", "-title", PROBE],
                                     env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                shown = _wait_quietly(lambda: probe.poll() is None and "IsViewable" in (
                    subprocess.run(["xwininfo", "-name", PROBE], capture_output=True, text=True,
                                   env=self.env).stdout), 5)
            finally:
                probe.terminate()
                probe.wait()
            if shown:
                # Gone from the screen too, so no test finds it.
                _wait(f"{wm} to let the probe window go", lambda: subprocess.run(
                    ["xwininfo", "-name", PROBE], capture_output=True,
                    env=self.env).returncode != 0, 20, log)
                return
            if manager.poll() is not None or time.monotonic() > deadline:
                raise StartFailure(f"{wm} did not map a window; see {log}")


def tiling_wm_lines():
    """The lines that the README gives for sway's and i3's configuration, as they stand there."""
    text = (ROOT / "README.md").read_text()
    after = text[text.index("~/.config/i3/config`:"):]
    block = re.search(r"^( *)```\n(.*?)^\1```", after, re.M | re.S)
    return textwrap.dedent(block.group(2))


class Sway(_Processes):
    """A headless sway with its Xwayland, in a home and runtime directory of their own.

    sway refuses to run as root, so as root it runs as nobody. The Xwayland display
    serves only sway's user at first: sway's own xhost lets this process's user in.
    env is os.environ (or base) with DISPLAY set to that display, for X clients;
    msg() asks sway (swaymsg), grab() takes a picture of the screen (grim)."""

    def __init__(self, workdir, config, base=None):
        super().__init__(workdir)
        # A short path: a socket's name has a length limit.
        self.home = Path(tempfile.mkdtemp(prefix="sorami-sway-"))
        try:
            self._start(config, dict(os.environ if base is None else base))
        except BaseException:
            self.stop()
            raise

    def _start(self, config, base):
        runtime = self.home / "run"
        runtime.mkdir(mode=0o700)
        (self.home / "config").write_text(config)
        command = ["sway", "-c", str(self.home / "config")]
        if os.geteuid() == 0:
            try:
                user = pwd.getpwnam("nobody")
            except KeyError:
                raise StartFailure("no user nobody to run sway as")
            for path in (self.home, runtime, self.home / "config"):
                os.chown(path, user.pw_uid, user.pw_gid)
            # The parent-death signal is cleared when the user changes: kept by setpriv.
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                       "--clear-groups", "--pdeathsig", "keep", "--"] + command
        os.chmod(self.home, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home),
               "XDG_RUNTIME_DIR": str(runtime), "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        sway, log = self.start("sway", command, env)

        def sockets():
            if sway.poll() is not None:
                raise StartFailure(f"sway ended with {sway.returncode}; see {log}")
            ipc = list(runtime.glob("sway-ipc.*.sock"))
            wayland = [p for p in runtime.glob("wayland-*") if not p.name.endswith(".lock")]
            return ipc and wayland and (ipc[0], wayland[0])
        self.socket, wayland = _wait("sway's sockets", sockets, 20, log)
        self.wayland_env = dict(os.environ, XDG_RUNTIME_DIR=str(runtime),
                                WAYLAND_DISPLAY=wayland.name)
        # Started by sway, the command has its environment and its user; no ';' or ','
        # in it, which sway takes as the end of a command.
        me = pwd.getpwuid(os.geteuid()).pw_name
        said, display = self.home / "xhost.log", self.home / "display"
        self.msg("exec", f"xhost +si:localuser:{me} >{said} 2>&1 && printenv DISPLAY "
                         f">{display}.new && mv {display}.new {display}")
        # Xwayland starts only on this first X client: on a loaded machine
        # (fresh roots, the three presets at once) that took over 20 s.
        _wait("sway's Xwayland to let this user in", lambda: display.exists() or (
            sway.poll() is not None), 60, said)
        if not display.exists():
            raise StartFailure(f"sway ended with {sway.returncode}; see {log}")
        self.env = dict(base, DISPLAY=display.read_text().strip())

    def msg(self, *args):
        """sway's answer to a command or a -t query, also when it says the command failed."""
        answer = subprocess.run(["swaymsg", "-s", str(self.socket), "-r", *args],
                                capture_output=True, text=True)
        try:
            return json.loads(answer.stdout)
        except ValueError:
            raise StartFailure(f"swaymsg {' '.join(args)}: exit {answer.returncode}: "
                               f"{answer.stderr.strip()}")

    def grab(self, x, y, width, height):
        """The screen's pixels in that box: RGB bytes, row by row."""
        ppm = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"],
                             capture_output=True, env=self.wayland_env)
        header = f"P6\n{width} {height}\n255\n".encode()
        if ppm.returncode != 0 or not ppm.stdout.startswith(header):
            raise StartFailure(f"grim: exit {ppm.returncode}: {ppm.stderr.decode().strip()}")
        return ppm.stdout[len(header):]

    def stop(self):
        super().stop()
        shutil.rmtree(self.home, ignore_errors=True)


class Pulse:
    """A private PulseAudio (sound_servers.py), or another server of that module,
    with the null sink "speakers" as the default."""

    def __init__(self, workdir, base=None, server=sound_servers.PulseAudio, name="pulse"):
        root = Path(workdir) / name
        root.mkdir(parents=True, exist_ok=True)
        self.server = server(sinks=[SINK], root=str(root))
        try:
            self.server.start()
        except BaseException as error:
            self.server.close()
            if isinstance(error, sound_servers.ServerFailure):
                raise StartFailure(str(error))
            raise
        self.env = dict(os.environ if base is None else base, **self.server.reach)

    def stop(self):
        self.server.close()


def _wine_key():
    """What a prepared prefix depends on: the Wine version and the font set-up."""
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    digest = hashlib.sha256()
    digest.update(version.encode())
    digest.update(WINE_DLL_OVERRIDES.encode())
    digest.update((ROOT / "tests" / "env" / "wine_fonts.sh").read_bytes())
    return f"{re.sub(r'[^A-Za-z0-9.]+', '-', version).strip('-')}-{digest.hexdigest()[:12]}"


def wine_env(prefix, base=None):
    env = dict(os.environ if base is None else base, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES=WINE_DLL_OVERRIDES)
    env.pop("WINEARCH", None)
    return env


def prepared_wine_prefix():
    """The prepared prefix, made first if there is none for this Wine and font set-up."""
    store = Path(os.environ.get("SORAMI_WINE_PREFIXES", ROOT / "build" / "wine-prefixes"))
    store.mkdir(parents=True, exist_ok=True)
    key = _wine_key()
    ready = store / key
    with open(store / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # one run makes it, the others wait for it
        if (ready / "system.reg").exists():
            return ready
        for old in store.iterdir():  # prefixes of another Wine or set-up
            if old.is_dir() and old.name != key:
                shutil.rmtree(old, ignore_errors=True)
        making = store / f"{key}.making"
        shutil.rmtree(making, ignore_errors=True)
        env = wine_env(making)
        env["WINEARCH"] = "win64"
        env.pop("DISPLAY", None)  # no dialogs while the prefix is made
        log = store / f"{key}.log"
        with open(log, "wb") as out:
            quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
            subprocess.run(["wineboot", "-i"], **quiet)
            subprocess.run(["wineserver", "-w"], **quiet)
            fonts = subprocess.run([str(ROOT / "tests" / "env" / "wine_fonts.sh")], **quiet)
            subprocess.run(["wineserver", "-w"], **quiet)
        if fonts.returncode != 0 or not (making / "system.reg").exists():
            raise StartFailure(f"could not prepare a Wine prefix; see {log}")
        making.rename(ready)
        return ready


def copy_prefix(source, target):
    """A prefix of its own: Wine's large read-only files linked, the rest copied."""
    source, target = Path(source), Path(target)
    for directory, dirs, files in os.walk(source):
        here = Path(directory)
        there = target / here.relative_to(source)
        there.mkdir(parents=True, exist_ok=True)
        for name in dirs + files:
            path = here / name
            if path.is_symlink():
                os.symlink(os.readlink(path), there / name)
                if name in dirs:
                    dirs.remove(name)  # a link to a directory is not walked into
        for name in files:
            path = here / name
            if path.is_symlink():
                continue
            if path.suffix.lower() in WINE_LINKED:
                try:
                    os.link(path, there / name)
                    continue
                except OSError:
                    pass  # another file system: copied below
            shutil.copy2(path, there / name)


class Wine(_Processes):
    """A copy of the prepared prefix, its wineserver and services running."""

    def __init__(self, workdir, base=None):
        super().__init__(workdir)
        self.prefix = self.workdir / "wine"
        shutil.rmtree(self.prefix, ignore_errors=True)
        copy_prefix(prepared_wine_prefix(), self.prefix)
        self.env = wine_env(self.prefix, base)
        try:
            # In the foreground as a child of this process, so it ends with it;
            # every Wine process of the prefix ends with its server.
            server, log = self.start("wineserver", ["wineserver", "-f", "-p"], self.env)
            # A Wine process started before the socket is there would start a
            # second server of its own.
            _wait("the wineserver's socket", lambda: server.poll() is not None or
                  self._socket_there(), 20, log)
            # Started by the test instead, the services would inherit its
            # output and keep it open after it ends.
            started = subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            if started.returncode != 0 or server.poll() is not None:
                raise StartFailure(f"Wine did not start in {self.prefix}; see {log}")
        except BaseException:
            self.stop()
            raise

    def _socket_there(self):
        # A prefix's server listens in a directory named by the prefix
        # directory's device and inode: under /tmp/.wine-UID, or on Debian
        # under the /tmp directory that the prefix's file "wineserver" names.
        info = os.stat(self.prefix)
        server = f"server-{info.st_dev:x}-{info.st_ino:x}"
        places = [Path(f"/tmp/.wine-{os.getuid()}")]
        named = self.prefix / "wineserver"
        if named.exists():
            places.append(Path("/tmp") / named.read_text().strip())
        return any((place / server / "socket").exists() for place in places)

    def stop(self):
        if self.procs:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().stop()


TOOLS = {"display": ("Xvfb", "xprop"), "wm": ("openbox", "xlogo", "xwininfo"),
         "pulse": ("pulseaudio", "pactl"), "pipewire": sound_servers.PipeWire.tools,
         "wine": ("wine", "wineserver", "wineboot")}


class Environment:
    """What one test asked for, started under workdir; env reaches all of it."""

    def __init__(self, workdir, display=False, wm=False, pulse=False, pipewire=False, wine=False):
        self.workdir = Path(workdir)
        self.parts = []
        # Sockets go to a short path: a socket's name has a length limit.
        self.runtime = Path(tempfile.mkdtemp(prefix="sorami-run-"))
        os.chmod(self.runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime), SORAMI_ENV_DIR=str(self.workdir))
        env.pop("PULSE_SERVER", None)
        env.pop("DISPLAY", None)
        try:
            if display or wm:
                self.display = Display(self.workdir, wm="openbox" if wm else None, base=env)
                self.parts.append(self.display)
                env = self.display.env
            if pulse or pipewire:
                part = (Pulse(self.workdir, base=env) if pulse else
                        Pulse(self.workdir, base=env, server=sound_servers.PipeWire,
                              name="pipewire"))
                self.parts.append(part)
                env = part.env
            if wine:
                part = Wine(self.workdir, base=env)
                self.parts.append(part)
                env = part.env
        except BaseException:
            self.stop()
            raise
        self.env = env

    def stop(self):
        for part in reversed(self.parts):
            part.stop()
        self.parts = []
        shutil.rmtree(self.runtime, ignore_errors=True)


def missing_tools(needs):
    for need in needs:
        for tool in TOOLS[need]:
            if shutil.which(tool) is None:
                return f"{tool} is not installed"
    return None


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    for need in TOOLS:
        parser.add_argument(f"--{need}", action="store_true")
    parser.add_argument("--dir")
    parser.add_argument("--prepare-wine", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.prepare_wine:
        if missing_tools(["wine"]):
            return 0  # nothing to prepare with; the tests say so themselves
        try:
            print(prepared_wine_prefix())
        except StartFailure as error:
            print(f"private_env: {error}", file=sys.stderr)
            return 1
        return 0
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command to run")
    needs = [need for need in TOOLS if getattr(args, need)]
    if "wm" in needs and "display" not in needs:
        needs.insert(0, "display")
    problem = missing_tools(needs)
    if problem:
        return e2e_env.not_here(problem)

    workdir = Path(args.dir) if args.dir else Path(tempfile.mkdtemp(prefix="sorami-env-"))
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    # SIGTERM (ctest's timeout, a stopped run) stops the servers like Ctrl-C.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    environment = None
    code = 1
    try:
        environment = Environment(workdir, **{need: True for need in needs})
        with contextlib.suppress(KeyboardInterrupt):
            code = subprocess.run(command, env=environment.env).returncode
    except StartFailure as error:
        print(f"FAIL: the test's environment: {error}", flush=True)
    except KeyboardInterrupt:
        code = 130
    finally:
        if environment:
            environment.stop()
    if code in (0, e2e_env.SKIP):
        shutil.rmtree(workdir, ignore_errors=True)
    else:
        print(f"the environment's logs: {workdir}", flush=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
