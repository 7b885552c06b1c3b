#!/usr/bin/env python3
"""The Windows widget on a monitor whose DPI is not the system's, and moved to another.

Usage: win32_monitor_dpi_test.py PATH_TO_MONITOR_DPI_EXE

Wine shows one monitor at one DPI, so the program (win32_monitor_dpi.cpp) is
the real widget with a DPI source of its own: 192 dots per inch for its
window while the system counts 96, then, once this test asks, 96 with the
system's WM_DPICHANGED and a suggested place of (100,120). The widget must start
at twice the size, every face pixel 2x2, take input by face pixels, then draw at
1x in the suggested place; positions stay in twips of the system's 96 dpi.
The hover tip's text is at the widget's monitor's scale: twice as high at 192
as at 96, while the system counts 96 for both. The about box opens centred on
the screen, a monitor of 96 dots per inch, so it is laid out at 1x whatever the
widget's scale; moved to a monitor of 192 (the system's WM_DPICHANGED again,
after its WM_GETDPISCALEDSIZE), all of it is laid out at 2x, at the very size
it answered that with.
Needs what win32_widget_test.py needs and exits 77 without it.
"""

import os
import sys
import time

import e2e_env
import faces
import win32_about_box as about
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure


def shown_tips():
    """The hover tips shown on this display, whatever program's (this one is not named
    sorami.exe, which d.tips() looks for)."""
    return d.visible_windows("--name", d.TIP_TITLE)


def tip_height(widget):
    """Rests the pointer on the widget, coming from away, until its tip shows; the
    tip's height. The pointer leaves again and the tip goes. A pointer that was on
    the window as it appeared may need to come again before Wine reports it."""
    for _ in range(5):
        d.pointer_to(5, 5)
        time.sleep(0.3)
        steps.rest_on(widget, *faces.BACKGROUND)
        if e2e_env.poll_until(lambda: len(shown_tips()) == 1, 3):
            break
    tip = d.wait_for("the hover tip", lambda: len(shown_tips()) == 1 and shown_tips()[0],
                     timeout=1, seen=lambda: [e2e_env.tip_text(x) for x in
                                              d.visible_windows("--name", ".")])
    height = d.geometry(tip)[3]
    d.pointer_to(5, 5)
    d.wait_for("the tip to go when the pointer leaves", lambda: not shown_tips())
    return height


def follows_its_monitors_dpi(widget):
    widget.start()
    left, top, width, height = widget.geometry()
    if (width, height) != (64, 64):
        raise Failure(f"expected a 64x64 window at 192 dpi, seen {width}x{height}")
    screen_w, _ = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if left != (screen_w - 64) // 2:
        raise Failure(f"expected left edge {(screen_w - 64) // 2} (centred), seen {left}")
    faces.expect_face(widget, 20)
    tip_at_2x = tip_height(widget)
    steps.focus(widget)
    widget.wheel(-1)
    faces.expect_face(widget, 19, what="level 19 from a wheel notch at 2x")

    about.expect_about_box_holds_its_contents(about.open_about_box(widget), scale=1)
    with open(os.path.join(widget.directory, "box-to-192-dpi"), "w"):
        pass
    window, where = d.wait_for(
        "the about box laid out at 2x after its move to 192 dpi",
        lambda: (box := about.about_box()) and box[1][2:] == (526, 164) and box,
        seen=d.popups)
    about.expect_about_box_holds_its_contents(where, scale=2)
    # The size the box answered WM_GETDPISCALEDSIZE with is the one it took there.
    answered, *sizes = map(int, open(os.path.join(widget.directory, "box-sizes")).read().split())
    if not answered or sizes[:2] != sizes[2:]:
        raise Failure(f"the box answered the size at 192 dpi with {answered} and "
                      f"{sizes[:2]}, then took {sizes[2:]}")
    left, top, _, _ = where
    d.pointer_to(left + 300, top + 8)  # an empty spot: the keys follow a click
    d.run("xdotool", "click", "1")
    time.sleep(0.3)
    d.run("xdotool", "key", "Return")
    about.expect_about_box_closed("by Enter")

    with open(os.path.join(widget.directory, "to-96-dpi"), "w"):
        pass
    d.wait_for("the widget at 32x32 in the suggested place (100,120)",
               lambda: widget.geometry() == (100, 120, 32, 32), seen=widget.geometry)
    widget.scale = 1
    faces.expect_face(widget, 19, what="level 19 drawn at 1x after the move to 96 dpi")
    tip_at_1x = tip_height(widget)
    # The text's height doubles at 2x; the control's margins stay as they are.
    if tip_at_2x < tip_at_1x * 1.4:
        raise Failure(f"the tip is {tip_at_2x} pixels high at 192 dpi and {tip_at_1x} at 96: "
                      "its text is not at the widget's monitor's scale")
    steps.focus(widget)
    widget.wheel(-1)
    faces.expect_face(widget, 18, what="level 18 from a wheel notch at 1x")
    where = steps.exit_by_double_click(widget)
    steps.expect_position_in_twips(widget.settings(), *where, "after the exit",
                               twips_per_pixel=d.TWIPS_PER_PIXEL)


def main():
    return d.main_of_one_case(__doc__, "follows_its_monitors_dpi", follows_its_monitors_dpi,
                              "monitor-dpi", scale=2)


if __name__ == "__main__":
    sys.exit(main())
