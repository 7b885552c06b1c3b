"""The scripted audio endpoint (tests/endpoint/) from the test's side.

The DLL is registered in this test's Wine prefix as the server of the
device enumerator and of the policy configuration, in the registry's 32-bit
view where the 32-bit sorami.exe looks. Its world lives in a directory of the
test's: `state.txt`, which the test writes before a run and the DLL rewrites
after every change, and `commands/`, where each command file is applied by
the DLL's own thread, its callbacks made, and then deleted. The file's lines
are described in tests/endpoint/endpoint_world.h.

Commands (tuples of words for `Endpoint.send`; the builders below make the
session ones). A device is either flow's, render (an output) or capture (an
input); the commands on a device act on its own flow:

    ("volume", ID, SCALAR)   ("mute", ID, "0"|"1")   ("balance", ID, "1,0.5")
    ("default", ID)          every role of ID's flow
    ("add", ID, NAME[, "render"|"capture"])   the first active one of its flow
                             becomes that flow's default where there is none
    ("remove", ID)   ("state", ID, "active"|"disabled"|"notpresent"|"unplugged")
    ("rename", ID, NAME)     ("invalidate", ID)   ("service", "stop"|"start")
    ("refuse", "default"|"writes", "0"|"1")
    ("load",)                state.txt read afresh (a world laid out anew while a
                             program runs; nobody is told)

Audio sessions, on any device (on a capture device: recordings). A program
sees them through IAudioSessionManager2 activated on the device; each change
is told from the DLL's thread (IAudioSessionNotification::OnSessionCreated,
IAudioSessionEvents::OnStateChanged / OnDisplayNameChanged /
OnSessionDisconnected). A device removed or no longer active, and the
service stopped, end its sessions (OnSessionDisconnected) and forget them.

    ("session", SID, DEVICE, PID, NAME)   a new, inactive session; PID a number,
                             "-" (no single process), "self" (the program under
                             test) or "exe:NAME.exe" (a running process of that name)
    ("session_state", SID, "active"|"inactive")
    ("session_name", SID, NAME)
    ("session_end", SID)     its program let go: expired, and forgotten

Counts the world keeps of what the program holds now (World.count): enumerators,
listeners (device notification clients), session_managers,
session_notifications (IAudioSessionNotification registered), session_listeners
(IAudioSessionEvents registered); and of what it did: activations (of endpoint
volumes), volume_writes, mute_writes, announced, told_own, told_outside.
"""

import os
import subprocess
from pathlib import Path

import e2e_env
from win32_driver import Failure

ENUMERATOR = "{BCDE0395-E52F-467C-8E3D-C4579291692E}"
POLICY_CONFIG = "{870AF99C-171D-4F9E-AF0D-E63DF40C2BC9}"
ROLES = ("console", "multimedia", "communications")
WINE_OWN = r"C:\windows\system32\mmdevapi.dll"  # as wineboot registers it


def windows_path(path):
    """A Unix path as the prefix's Z: drive sees it."""
    return "Z:" + str(path).replace("/", "\\")


def _set_server(clsid, path, view):
    key = rf"HKLM\Software\Classes\CLSID\{clsid}\InprocServer32"
    for args in (["/ve", "/d", path], ["/v", "ThreadingModel", "/d", "Both"]):
        subprocess.run(["wine", "reg", "add", key, *args, "/f", f"/reg:{view}"], check=True,
                       capture_output=True)


class Device:
    def __init__(self, id, name, master=1.0, balance=(1.0, 1.0), muted=False, state="active",
                 flow="render", description=None, generation=0):
        self.id, self.name, self.flow, self.state = id, name, flow, state
        self.master, self.balance, self.muted = float(master), tuple(balance), muted
        self.description = name if description is None else description
        self.generation = generation

    def line(self):
        return "\t".join(["device", self.id, self.flow, self.state, "1" if self.muted else "0",
                          repr(self.master), ",".join(repr(b) for b in self.balance),
                          self.name, self.description, str(self.generation)])

    def channels(self):
        return [self.master * b for b in self.balance]

    def __repr__(self):
        return (f"<{self.id} {self.name!r} {self.state} master {self.master:.4f} "
                f"balance {self.balance} {'muted' if self.muted else 'unmuted'}>")


class Session:
    """One audio session as the world holds it: STATE "inactive" or "active",
    PID 0 for none, NAME its display name ("" for none)."""

    def __init__(self, id, device, state, pid, name):
        self.id, self.device, self.state, self.pid, self.name = id, device, state, pid, name

    def __repr__(self):
        return f"<session {self.id} on {self.device} {self.state} pid {self.pid} {self.name!r}>"


def start_session(id, device, name="", pid=None, active=True):
    """The commands that begin session ID on DEVICE (a recording, on a capture
    device): NAME its display name, PID as the "session" command takes it
    (None: no single process); active unless ACTIVE is false. For Endpoint.send(*...)."""
    commands = [("session", id, device, "-" if pid is None else pid, name)]
    if active:
        commands.append(("session_state", id, "active"))
    return commands


def session_state(id, active):
    """The command that makes session ID active or inactive."""
    return ("session_state", id, "active" if active else "inactive")


def end_session(id):
    """The command that ends session ID (its program let go of it)."""
    return ("session_end", id)


class World:
    """state.txt as read back."""

    def __init__(self, text):
        self.service = "running"
        self.devices, self.defaults, self.counts, self.log = {}, {}, {}, []
        self.sessions = {}
        self.refuse, self.seen = {}, ""
        for line in text.splitlines():
            f = line.split("\t")
            if f[0] == "service":
                self.service = f[1]
            elif f[0] == "device" and len(f) >= 9:
                self.devices[f[1]] = Device(f[1], f[7], float(f[5]),
                                            tuple(float(b) for b in f[6].split(",")),
                                            f[4] == "1", f[3], f[2], f[8],
                                            int(f[9]) if len(f) > 9 else 0)
            elif f[0] == "default":
                self.defaults[(f[1], f[2])] = f[3]
            elif f[0] == "count":
                self.counts[f[1]] = int(f[2])
            elif f[0] == "refuse":
                self.refuse[f[1]] = f[2] == "1"
            elif f[0] == "seen":
                self.seen = f[1] if len(f) > 1 else ""
            elif f[0] == "log":
                self.log.append(tuple(f[1:]))
            elif f[0] == "session" and len(f) >= 6:
                self.sessions[f[1]] = Session(f[1], f[2], f[3], int(f[4]), f[5])

    def count(self, name):
        return self.counts.get(name, 0)

    def default(self, flow="render", role="console"):
        """The id of FLOW's ("render" or "capture") default for ROLE; None for none."""
        return self.defaults.get((flow, role))

    def active_sessions(self, device=None):
        """The active sessions (on DEVICE, if given), in the order they began."""
        return [s for s in self.sessions.values()
                if s.state == "active" and device in (None, s.device)]

    def set_defaults(self):
        """SetDefaultEndpoint's calls, in order: (id, role[, "refused"])."""
        return [entry[1:] for entry in self.log if entry[0] == "set_default"]

    def __repr__(self):
        return (f"service {self.service}, defaults {self.defaults}, devices "
                f"{list(self.devices.values())}, sessions {list(self.sessions.values())}, "
                f"counts {self.counts}, log {self.log}")


class Endpoint:
    """The scripted world of one case, in DIRECTORY."""

    def __init__(self, dll, directory):
        self.dll = Path(dll)
        self.directory = Path(directory)
        (self.directory / "commands").mkdir(parents=True, exist_ok=True)
        self.serial = 0

    @staticmethod
    def register(dll, view="32"):
        """Makes the prefix's 32-bit programs create the device enumerator and the
        policy configuration from the DLL (Wine's own stays for 64-bit ones)."""
        for clsid in (ENUMERATOR, POLICY_CONFIG):
            _set_server(clsid, windows_path(dll), view)

    @staticmethod
    def restore_wines_own(view="32"):
        """The enumerator from Wine's own library again, and no policy configuration."""
        _set_server(ENUMERATOR, WINE_OWN, view)
        subprocess.run(["wine", "reg", "delete", rf"HKLM\Software\Classes\CLSID\{POLICY_CONFIG}",
                        "/f", f"/reg:{view}"], capture_output=True)

    @staticmethod
    def registered_server(view="32"):
        key = rf"HKLM\Software\Classes\CLSID\{ENUMERATOR}\InprocServer32"
        out = subprocess.run(["wine", "reg", "query", key, "/ve", f"/reg:{view}"],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "REG_SZ" in line:
                return line.split("REG_SZ", 1)[1].strip()
        return None

    def environment(self):
        """What the widget's Wine process needs to find this world."""
        return {"SORAMI_ENDPOINT_DIR": windows_path(self.directory)}

    def write(self, devices, default=None, service="running", refuse_default=False,
              capture_default=None, sessions=()):
        """The world before the widget starts: DEVICES; the render default and
        the capture default (every role; the first active device of the flow
        unless named, "" for none); SESSIONS, Session objects (pid a number, 0
        for none)."""
        lines = [f"service\t{service}"] + [device.line() for device in devices]
        for flow, chosen in (("render", default), ("capture", capture_default)):
            if chosen is None:
                chosen = next((d.id for d in devices if d.state == "active" and d.flow == flow),
                              None)
            if chosen:
                lines += [f"default\t{flow}\t{role}\t{chosen}" for role in ROLES]
        lines.append(f"refuse\tdefault\t{int(refuse_default)}")
        lines += ["\t".join(["session", s.id, s.device, s.state, str(s.pid), s.name])
                  for s in sessions]
        (self.directory / "state.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")

    def world(self):
        path = self.directory / "state.txt"
        return World(path.read_text(encoding="utf-8") if path.exists() else "")

    def send(self, *commands, timeout=15.0):
        """Each command a tuple of words; returns once the DLL has applied them and
        made their callbacks (a widget must be running)."""
        self.serial += 1
        name = self.directory / "commands" / f"{self.serial:06d}.cmd"
        temporary = name.with_suffix(".tmp")
        temporary.write_text("".join("\t".join(str(w) for w in c) + "\n" for c in commands),
                             encoding="utf-8")
        os.replace(temporary, name)
        if not e2e_env.poll_until(lambda: not name.exists(), timeout, interval=0.02):
            raise Failure(f"the scripted endpoint did not take {commands} (is the widget "
                          "running with it?)")
        return self.world()

    def wait(self, what, probe, timeout=15.0):
        """Until probe(world) is true; the world seen last in the message."""
        last = {}

        def check():
            last["world"] = self.world()
            return probe(last["world"])

        if not e2e_env.poll_until(check, timeout, interval=0.05):
            raise Failure(f"gave up waiting for {what}; the endpoint: {last.get('world')}")
        return last["world"]
