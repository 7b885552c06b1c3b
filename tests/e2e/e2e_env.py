"""What an end-to-end test does when its environment is missing.

Outside ./test a missing display, sound server or tool skips the test (exit
77, which ctest reports as skipped). ./test sets SORAMI_E2E_REQUIRED, because
there the environment is started for the tests: a missing piece is a failure.
"""

import os
import re
import shutil
import subprocess
import sys
import time

SKIP = 77


def not_here(problem):
    """Prints why the test cannot run and gives its exit code."""
    if os.environ.get("SORAMI_E2E_REQUIRED"):
        print(f"FAIL: {problem}")
        return 1
    print(f"SKIP: {problem}")
    return SKIP


def linux_problem(sink, tools=("xdotool", "import", "pactl"), display=True):
    """Why the Linux widget cannot be driven here, or None. With sink None the
    test starts its own sound servers, with display False its own displays."""
    if display and not os.environ.get("DISPLAY"):
        return "no DISPLAY"
    for tool in tools:
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    if sink is None:
        return None
    sinks = subprocess.run(["pactl", "list", "short", "sinks"], capture_output=True, text=True)
    if sinks.returncode != 0 or sink not in sinks.stdout.split():
        return f"no sound server with the sink {sink!r}"
    return None


def in_shard(index):
    """Whether case number `index` (from 0) belongs to this run. SORAMI_E2E_SHARD
    "K/N" takes every N-th case from the K-th, so that ctest runs a long table
    as N tests side by side (sorami_e2e_test's SHARDS); unset, every case."""
    shard = os.environ.get("SORAMI_E2E_SHARD")
    if not shard:
        return True
    part, parts = (int(number) for number in shard.split("/"))
    return index % parts == part - 1


def poll_until(probe, timeout, interval=0.1):
    """probe()'s first true value within timeout seconds, else None.

    Deadlines only stop a hang: no test asserts how long something took."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


def tip_text(window):
    """A hover tip's text: its _NET_WM_NAME, which both builds keep equal to what they draw."""
    shown = subprocess.run(["xprop", "-id", window, "-notype", "_NET_WM_NAME"],
                           capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    match = re.fullmatch(r'_NET_WM_NAME = "(.*)"', shown.stdout.strip())
    return re.sub(r"\\(.)", r"\1", match.group(1)) if match else None


def run_cases(variable, cases):
    """Runs each (name, call) of CASES in turn and says how long it took; when
    the environment variable VARIABLE is set (names, comma-separated), only
    the cases it names."""
    only = os.environ.get(variable)
    for name, call in cases:
        if only and name not in only.split(","):
            continue
        started = time.monotonic()
        call()
        print(f"ok: {name} ({time.monotonic() - started:.1f} s)")


def main(usage, run, problem=lambda: None, more=0, failures=()):
    """The shared main() of the end-to-end tests: argv holds the program under
    test, then `more` arguments (a number, or "*" for any, such as case names).

    Wrong arguments print the usage (exit 2); a missing environment, which
    problem() names, goes to not_here(). Otherwise run(exe, *rest) gives the
    exit code, or None for a pass; an exception of `failures` that it lets
    through prints FAIL and gives 1."""
    args = sys.argv[1:]
    if not args or more != "*" and len(args) != 1 + more:
        print(usage, file=sys.stderr)
        return 2
    reason = problem()
    if reason:
        return not_here(reason)
    try:
        code = run(os.path.abspath(args[0]), *args[1:])
    except failures as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    if code is None:
        print("PASS")
        return 0
    return code
