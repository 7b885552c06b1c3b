#!/usr/bin/env python3
"""One fatal box, in front, when a poll tick of the running Windows widget fails.

Usage: win32_fatal_box_test.py PATH_TO_FAILING_TICK_EXE

The program is the real widget over a scripted mixer whose master volume goes
away three seconds after the start (win32_failing_tick.cpp). The next poll tick
then fails the lookup, which is fatal: exactly one box "エラー" must open and
stay the only one for several poll periods, top-most and owned by the widget.
Needs what win32_widget_test.py needs
and exits 77 without it.
"""

import sys
import time

import win32_driver as d
from win32_driver import Failure

CAPTION = "エラー"
POLL_PERIODS = 2.5  # five ticks of 500 ms: enough for a box per tick to show


def boxes():
    return d.visible_windows("--name", f"^{CAPTION}$")


def one_box_in_front(widget):
    widget.start()
    box = d.wait_for(f"a box titled {CAPTION} after the failing tick", boxes, timeout=20)[0]
    if widget.proc.poll() is not None:
        raise Failure("the widget ended before its box was answered")
    time.sleep(POLL_PERIODS)
    shown = boxes()
    if shown != [box]:
        raise Failure(f"expected one box titled {CAPTION} for {POLL_PERIODS} s, seen {len(shown)}")
    state = d.run("xprop", "-id", box, "_NET_WM_STATE")
    if "_NET_WM_STATE_ABOVE" not in state:
        raise Failure(f"expected the box top-most, seen {state.strip()}")
    owner = d.run("xprop", "-id", box, "WM_TRANSIENT_FOR").split()[-1]
    if int(owner, 16) != int(widget.window):
        raise Failure(f"expected the box owned by the widget's window {widget.window}, "
                      f"seen WM_TRANSIENT_FOR {owner}")
    # Not answered: a key sent to a box whose process ends on it leaves its
    # release queued in the Wine server, where the next program's box takes it.


def main():
    return d.main_of_one_case(__doc__, "one_box_in_front", one_box_in_front, "fatal-box")


if __name__ == "__main__":
    sys.exit(main())
