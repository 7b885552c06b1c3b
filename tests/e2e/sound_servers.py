"""Private sound servers for the end-to-end tests.

    with sound_servers.PipeWire(sinks=["speakers"]) as server:
        subprocess.run(["pactl", "info"], env=server.env)
        os.environ.update(server.reach)   # what a client needs to find it

PulseAudio, or PipeWire with WirePlumber and pipewire-pulse, each in a
runtime directory and home of its own (and, for PipeWire, on a session bus
of its own, without which WirePlumber exits at once). start() returns once
the server does what a test asks of it: for PipeWire that is once WirePlumber
has published its "default" metadata and pipewire-pulse names a default sink,
so that a default-sink setting is taken. Each step waits for what it needs,
never for a time; a daemon that ends early fails the wait at once with its
exit code.

kill() ends the daemons abruptly, as a crash would (a test's "the server goes
away"), stop() as a user's stop would, and start() brings them back; close()
also stops the bus. Only the
processes started here are ever signalled, each in a process group of its
own, and each ends with the process that started it.

The daemons log at a raised level to files in the server's directory (inside
the test's SORAMI_ENV_DIR when it has one). When a wait gives up, or when a
caller asks with keep(), `pactl info`, pw-dump and the default metadata are
written beside those logs, the directory is kept and the message names it and
its files. Otherwise close() removes the directory it made.
"""

import ctypes
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import e2e_env

# Variables that would send a daemon's files, logs or clients somewhere else
# than this private server.
_FOREIGN = ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "JOURNAL_STREAM", "PIPEWIRE_REMOTE",
            "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_DEBUG", "PIPEWIRE_LOG", "WIREPLUMBER_DEBUG",
            "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE", "PULSE_SINK",
            "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME")

# A bus that starts no services: nothing runs on it that was not started here.
_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# Generous: these bound a wait for something that is expected to happen.
WAIT = 30.0


class ServerFailure(Exception):
    """The server did not get where a test needs it; the message names what is kept."""


def _accepts(path):
    """Whether a server listens on the Unix socket (a stale file refuses)."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


def _own_group_and_die_with_parent():
    """Runs in each started process before exec: its own process group, and it
    ends when the test ends, even by SIGKILL, so that nothing outlives the test."""
    os.setpgid(0, 0)
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


class _Daemon:
    """One started process, its log and how it ended."""

    def __init__(self, name, args, env, log_path):
        self.name = name
        self.log_path = log_path
        with open(log_path, "a") as log:
            log.write(f"=== {time.strftime('%H:%M:%S')} {' '.join(args)}\n")
            log.flush()
            self.proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT,
                                         preexec_fn=_own_group_and_die_with_parent)
        self.killed = None  # the signal it was sent from here

    def ended(self):
        return self.proc.poll() is not None

    def kill(self, how=signal.SIGKILL):
        if not self.ended():
            self.killed = how
            try:
                os.killpg(self.proc.pid, how)
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(timeout=None if how == signal.SIGKILL else WAIT)
        except subprocess.TimeoutExpired:
            self.kill()  # it would not stop: the record says so

    def state(self):
        if not self.ended():
            return f"{self.name} (pid {self.proc.pid}) runs"
        how = f"ended by {self.killed.name} from here" if self.killed else "ended by itself"
        return f"{self.name} (pid {self.proc.pid}) {how} with {self.proc.returncode}"


class SoundServer:
    """What both servers share: the private directories, pactl, waits and what is kept."""

    name = "sound server"
    tools = ("pactl",)

    def __init__(self, sinks=(), root=None, prefix="sorami-sound-"):
        """sinks: null sinks made at every start, the first one the default.

        root: where the logs, the home and what is kept go; by default a new
        directory in the test's own (SORAMI_ENV_DIR), else in the temporary one."""
        self.sinks = list(sinks)
        self._own_root = root is None
        if root is None:
            root = tempfile.mkdtemp(prefix=prefix, dir=os.environ.get("SORAMI_ENV_DIR"))
        self.root = root
        # Apart and short: a socket's path has a length limit; only sockets go there.
        self.runtime = tempfile.mkdtemp(prefix="sorami-snd-")
        self.home = os.path.join(self.root, "home")
        os.chmod(self.runtime, 0o700)
        os.makedirs(self.home, exist_ok=True)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN}
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_STATE_HOME=os.path.join(self.home, ".local", "state"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   PULSE_SERVER="unix:" + self.socket, LC_ALL="C")
        # What the tools run here see; the daemons also get their debug levels.
        self.env = env
        self.daemons = []  # those of the current start
        self.earlier = []  # those of earlier starts, for the record
        self.kept = False
        self._snapshots = 0
        self.starts = 0

    # What a client of this server needs in its environment.
    @property
    def reach(self):
        return {k: self.env[k] for k in ("XDG_RUNTIME_DIR", "PULSE_SERVER")}

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if error is not None and not self.kept:
            self.keep("the test failed")
        self.close()
        return False

    def start(self):
        self.starts += 1
        self._start()
        for sink in self.sinks:
            if not self.has_sink(sink):
                self.add_null_sink(sink)
        if self.sinks:
            self.set_default_sink(self.sinks[0])

    def kill(self):
        """Ends the server's daemons at once, as a crash would."""
        for daemon in self.daemons:
            daemon.kill()
        self.earlier += self.daemons
        self.daemons = []

    def stop(self):
        """Ends the server's daemons as a user's stop would (SIGTERM), last started first."""
        for daemon in reversed(self.daemons):
            daemon.kill(signal.SIGTERM)
        self.earlier += self.daemons
        self.daemons = []

    def close(self):
        self.kill()
        self._stop_rest()
        shutil.rmtree(self.runtime, ignore_errors=True)
        if self._own_root and not self.kept:
            shutil.rmtree(self.root, ignore_errors=True)

    # pactl and what it shows

    def pactl(self, *args, check=True):
        run = subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True,
                             timeout=WAIT)
        if check and run.returncode != 0:
            raise ServerFailure(f"pactl {' '.join(args)}: {run.stderr.strip()}; "
                                f"{self.keep('pactl failed')}")
        return run

    def answers(self):
        return self.pactl("info", check=False).returncode == 0

    def has_sink(self, name):
        run = self.pactl("list", "short", "sinks", check=False)
        return run.returncode == 0 and name in run.stdout.split()

    def default_sink(self):
        run = self.pactl("get-default-sink", check=False)
        return run.stdout.strip() if run.returncode == 0 else None

    def add_null_sink(self, name, *arguments):
        """Makes the null sink NAME (with more module arguments) and waits until
        it takes writes; its module's index."""
        module = self.pactl("load-module", "module-null-sink", f"sink_name={name}",
                            *arguments).stdout.strip()
        self.wait(f"the sink {name}", lambda: self.has_sink(name))
        return module

    def volume(self, name):
        """The sink's volume as the server gives it (its first channel, 65536 = 100 %)."""
        out = self.pactl("get-sink-volume", name).stdout
        return int(out.split(":", 2)[2].split("/")[0])

    def set_default_sink(self, name):
        """Makes name the default sink and waits until the server says it is."""

        def taken():
            if self.default_sink() == name:
                return True
            # Asked again while it does not show: the request is idempotent.
            self.pactl("set-default-sink", name, check=False)
            return self.default_sink() == name

        self.wait(f"{name} as the default sink", taken)

    # waiting, and what is kept when it fails

    def wait(self, what, probe, timeout=WAIT):
        """Polls probe() until it gives something true; a daemon ending stops the wait."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            gone = [d for d in self.daemons if d.ended()]
            if gone:
                raise ServerFailure(f"{gone[0].state()} while waiting for {what}; "
                                    f"{self.keep('a daemon ended')}")
            if time.monotonic() > deadline:
                raise ServerFailure(f"gave up waiting for {what}; {self.keep('giving up')}")
            time.sleep(0.05)

    def keep(self, why):
        """Writes what shows the server's state now, keeps the directory, and says where."""
        self._snapshots += 1
        tag = f"state-{self._snapshots}"
        written = self._snapshot(tag, why)
        self.kept = True
        logs = [os.path.basename(d.log_path) for d in self.earlier + self.daemons]
        logs += self._more_logs()
        files = sorted(set(logs)) + written
        return f"{self.name}'s logs and state are kept in {self.root}: {', '.join(files)}"

    def _snapshot(self, tag, why):
        written = []

        def record(suffix, args):
            path = os.path.join(self.root, f"{tag}-{suffix}")
            try:
                run = subprocess.run(args, env=self.env, capture_output=True,
                                     text=True, timeout=WAIT)
                body = run.stdout + (f"\n--- stderr, exit {run.returncode}\n{run.stderr}"
                                     if run.returncode or run.stderr else "")
            except (OSError, subprocess.TimeoutExpired) as error:
                body = f"{' '.join(args)}: {error}\n"
            with open(path, "w") as f:
                f.write(body)
            written.append(os.path.basename(path))

        path = os.path.join(self.root, f"{tag}-processes.txt")
        with open(path, "w") as f:
            f.write(f"why: {why}\nstart {self.starts}\n")
            for state in [d.state() for d in self.earlier + self.daemons] + self._states():
                f.write(state + "\n")
        written.append(os.path.basename(path))
        record("pactl-info.txt", ["sh", "-c", "pactl info; echo; pactl list short sinks; "
                                  "echo; pactl get-default-sink"])
        self._more_state(record)
        return written

    def _more_state(self, record):
        pass

    def _stop_rest(self):
        pass

    def _more_logs(self):
        return []

    def _states(self):
        return []

    def _daemon(self, name, args, extra_env=()):
        env = dict(self.env, **dict(extra_env))
        daemon = _Daemon(name, args, env, os.path.join(self.root, f"{name}.log"))
        self.daemons.append(daemon)
        return daemon


class PulseAudio(SoundServer):
    name = "PulseAudio"
    tools = ("pulseaudio", "pactl")

    def _start(self):
        # Left by a killed server: a pid file could name someone else's process by now.
        for stale in ("native", "pid"):
            _remove(os.path.join(self.runtime, "pulse", stale))
        preload = []
        for sink in self.sinks:
            preload += ["-L", f"module-null-sink sink_name={sink}"]
        self._daemon("pulseaudio", [
            "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
            "--log-target=stderr", "--log-level=info", "--log-time=yes", *preload,
            "-L", "module-native-protocol-unix", "-L", "module-always-sink"])
        self.wait("PulseAudio to answer", self.answers)


class PipeWire(SoundServer):
    name = "PipeWire"
    tools = ("pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl", "pacat",
             "pw-metadata", "pw-dump", "pw-cli")
    debug = {"PIPEWIRE_DEBUG": "3", "WIREPLUMBER_DEBUG": "4", "PIPEWIRE_LOG_SYSTEMD": "false"}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.bus = None
        self.pipewire_socket = os.path.join(self.runtime, "pipewire-0")

    def _start(self):
        if self.bus is None or self.bus.poll() is not None:
            self._start_bus()
        # A killed PipeWire leaves its sockets: waits must not take them for the new ones.
        for stale in ("pipewire-0", "pipewire-0.lock", "pipewire-0-manager",
                      "pipewire-0-manager.lock", os.path.join("pulse", "native"),
                      os.path.join("pulse", "pid")):
            _remove(os.path.join(self.runtime, stale))
        # One after the other, each once the one before serves: WirePlumber and
        # pipewire-pulse give up at once when PipeWire does not answer.
        self._daemon("pipewire", ["pipewire"], self.debug)
        self.wait("PipeWire to listen", lambda: _accepts(self.pipewire_socket))
        self._daemon("wireplumber", ["wireplumber"], self.debug)
        # pipewire-pulse refuses a default sink ("Not supported") until this is there.
        self.wait("WirePlumber's \"default\" metadata", self._has_default_metadata)
        self._daemon("pipewire-pulse", ["pipewire-pulse"], self.debug)
        self.wait("pipewire-pulse to answer", self.answers)
        # WirePlumber makes the stand-in sink pipewire-pulse brings the default once
        # its policy runs; from then on a default-sink setting is taken.
        self.wait("a default sink from WirePlumber's policy",
                  lambda: self.default_sink() not in (None, "", "@DEFAULT_SINK@"))

    def add_null_sink(self, name, *arguments):
        # PipeWire 1.4 drops the volume writes to a node that has no format yet,
        # as a sink that has never played; a moment of silence gives it one.
        module = super().add_null_sink(name, *arguments)
        silence = bytes(4 * 480)  # 10 ms of 16-bit stereo at 48 kHz
        run = subprocess.run(["pacat", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
                              f"--device={name}"], input=silence, env=self.env,
                             capture_output=True, timeout=WAIT)
        if run.returncode != 0:
            raise ServerFailure(f"pacat into {name}: {run.stderr.decode().strip()}; "
                                f"{self.keep('pacat failed')}")
        # Proved with another volume, written until it shows, then the first one again.
        before = self.volume(name)
        for volume in (before - 6554 if before > 32768 else before + 6554, before):
            self.wait(f"the sink {name} to take the volume {volume}",
                      lambda: self._written(name, volume))
        return module

    def _written(self, name, volume):
        """Writes the volume; whether it shows within a second."""
        self.pactl("set-sink-volume", name, str(volume))
        return e2e_env.poll_until(lambda: self.volume(name) == volume, 1.0)

    def _start_bus(self):
        config = os.path.join(self.root, "bus.conf")
        bus_socket = os.path.join(self.runtime, "bus")
        _remove(bus_socket)
        with open(config, "w") as f:
            f.write(_BUS_CONFIG.format(socket=bus_socket))
        log = os.path.join(self.root, "dbus-daemon.log")
        with open(log, "a") as f:
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--nofork", f"--config-file={config}", "--print-address=1"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=f,
                text=True, preexec_fn=_own_group_and_die_with_parent)
        # Printed once it listens.
        address = self.bus.stdout.readline().strip()
        self.bus.stdout.close()
        if not address:
            self.bus.wait()
            raise ServerFailure(f"dbus-daemon ended with {self.bus.returncode}; "
                                f"{self.keep('no session bus')}")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _has_default_metadata(self):
        run = subprocess.run(["pw-metadata", "-n", "default"], env=self.env,
                             capture_output=True, text=True, timeout=WAIT)
        return run.returncode == 0 and 'Found "default" metadata' in run.stdout

    def _more_state(self, record):
        record("pw-dump.json", ["pw-dump"])
        # pw-dump leaves out the session manager's metadata; these show it.
        record("pw-metadata.txt", ["sh", "-c", "pw-metadata -n default; echo; pw-cli ls"])

    def _stop_rest(self):
        if self.bus is not None:
            if self.bus.poll() is None:
                os.killpg(self.bus.pid, signal.SIGKILL)
            self.bus.wait()
            self.bus = None

    def _more_logs(self):
        return ["dbus-daemon.log"] if self.bus is not None else []

    def _states(self):
        if self.bus is None:
            return []
        alive = self.bus.poll() is None
        return [f"dbus-daemon (pid {self.bus.pid}) " +
                ("runs" if alive else f"ended with {self.bus.returncode}")]
