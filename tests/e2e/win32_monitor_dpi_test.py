#!/usr/bin/env python3
"""The Windows widget on a monitor whose DPI is not the system's, and moved to another.

Usage: win32_monitor_dpi_test.py PATH_TO_MONITOR_DPI_EXE

Wine shows one monitor at one DPI, so the program (win32_monitor_dpi.cpp) is
the real widget with a DPI source of its own: 192 dots per inch for its
window while the system counts 96, then, once this test asks, 96 with the
system's WM_DPICHANGED and a suggested place of (100,120). The widget must start
at twice the size, every face pixel 2x2, take input by face pixels, then draw at
1x in the suggested place; positions stay in twips of the system's 96 dpi.
The about box opens centred on the screen, a monitor of 96 dots per inch, so it
is laid out at 1x whatever the widget's scale; moved to a monitor of 192 (the
system's WM_DPICHANGED again), all of it is laid out at 2x.
Needs what win32_widget_test.py needs and exits 77 without it.
"""

import os
import sys
import time

import win32_driver as d
import win32_widget_test as w
from win32_driver import Failure


def follows_its_monitors_dpi(widget):
    widget.start()
    left, top, width, height = widget.geometry()
    if (width, height) != (64, 64):
        raise Failure(f"expected a 64x64 window at 192 dpi, seen {width}x{height}")
    screen_w, _ = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if left != (screen_w - 64) // 2:
        raise Failure(f"expected left edge {(screen_w - 64) // 2} (centred), seen {left}")
    w.expect_face(widget, 20)
    w.focus(widget)
    widget.wheel(-1)
    w.expect_face(widget, 19, what="level 19 from a wheel notch at 2x")

    w.expect_about_box_holds_its_contents(w.open_about_box(widget), scale=1)
    with open(os.path.join(widget.directory, "box-to-192-dpi"), "w"):
        pass
    window, where = d.wait_for(
        "the about box laid out at 2x after its move to 192 dpi",
        lambda: (box := w.about_box()) and box[1][2:] == (526, 164) and box,
        seen=d.popups)
    w.expect_about_box_holds_its_contents(where, scale=2)
    left, top, _, _ = where
    d.pointer_to(left + 300, top + 8)  # an empty spot: the keys follow a click
    d.run("xdotool", "click", "1")
    time.sleep(0.3)
    d.run("xdotool", "key", "Return")
    w.expect_about_box_closed("by Enter")

    with open(os.path.join(widget.directory, "to-96-dpi"), "w"):
        pass
    d.wait_for("the widget at 32x32 in the suggested place (100,120)",
               lambda: widget.geometry() == (100, 120, 32, 32), seen=widget.geometry)
    widget.scale = 1
    w.expect_face(widget, 19, what="level 19 drawn at 1x after the move to 96 dpi")
    w.focus(widget)
    widget.wheel(-1)
    w.expect_face(widget, 18, what="level 18 from a wheel notch at 1x")
    where = w.exit_by_double_click(widget)
    w.expect_position_in_twips(widget.settings(), *where, "after the exit",
                               twips_per_pixel=d.TWIPS_PER_PIXEL)


def main():
    return d.main_of_one_case(__doc__, "follows_its_monitors_dpi", follows_its_monitors_dpi,
                              "monitor-dpi", scale=2)


if __name__ == "__main__":
    sys.exit(main())
