#!/usr/bin/env python3
"""sorami.exe on a high-resolution screen: 96, 144 and 192 dots per inch under Wine.

Usage: win32_dpi_test.py PATH_TO_SORAMI_EXE [DPI ...]

For each DPI the prefix's LogPixels (HKCU\\Control Panel\\Desktop, the one
Wine 8 reads) is set and the Wine server restarted, since a process reads it
once; the old value is back afterwards. The widget must then be 32 x scale
pixels square with every face pixel a square of scale x scale (1 below 144 dpi,
2 up to 239), its hand cursor enlarged the same way with its hot spot, and the
wheel, a knob drag, the mute box and the menu must act on face pixels; the about
box is laid out at the same scale, every element inside its client area. A stored
position is in twips of 1440 / dpi per pixel, read and written back alike.
Needs what win32_widget_test.py needs and exits 77 without it.
"""

import sys
import time

import e2e_env
import faces
import win32_about_box as about
import win32_driver as d
import win32_steps as steps
from win32_driver import Failure

DPIS = (96, 144, 192)
LOGPIXELS = "LogPixels"
KNOB_GRIP = (10, 7)  # inside the large knob at level 20, three rows below its top


def scale_for(dpi):
    return 3 if dpi >= 240 else 2 if dpi >= 144 else 1


def expect_size_and_centre(widget):
    left, top, width, height = widget.geometry()
    size = d.SIZE * widget.scale
    if (width, height) != (size, size):
        raise Failure(f"expected a {size}x{size} window, seen {width}x{height}")
    screen_w, _ = map(int, d.run("xdotool", "getdisplaygeometry").split())
    if left != (screen_w - size) // 2:
        raise Failure(f"expected left edge {(screen_w - size) // 2} (centred), seen {left}")


def expect_hand_cursor(widget):
    """Over the knob the X server shows the hand, every pixel enlarged."""
    scale = widget.scale
    widget.at(*KNOB_GRIP)
    size = 32 * scale
    hot = (12 * scale, 1 * scale)
    last = {}

    def shown():
        last["image"] = d.cursor_image()
        width, height, spot, _ = last["image"]
        return (width, height, spot) == (size, size, hot)

    d.wait_for(f"a {size}x{size} hand cursor with its hot spot at {hot}", shown,
               seen=lambda: "{}x{} hot spot {}".format(*last["image"][:3]))
    rows = last["image"][3]
    blocks = [(x, y) for y in range(0, size, scale) for x in range(0, size, scale)
              if len({rows[y + j][x + i] for j in range(scale) for i in range(scale)}) != 1]
    if blocks:
        raise Failure(f"the hand cursor is not pixels enlarged {scale} times: "
                      f"{len(blocks)} blocks mixed, first at {blocks[0]}")
    opaque = sum(1 for row in rows for pixel in row if pixel >> 24)
    if opaque < 40 * scale * scale:
        raise Failure(f"the hand cursor shows only {opaque} opaque pixels")


def expect_menu_at_pointer(widget):
    left, top, _, _ = widget.geometry()
    x, y = faces.BACKGROUND
    pointer = (left + x * widget.scale + widget.scale // 2, top + y * widget.scale +
               widget.scale // 2)
    shown = widget.open_menu(*faces.BACKGROUND)
    corners = [where[:2] for where in shown]
    d.run("xdotool", "key", "Escape")
    d.wait_for("the menu to close", lambda: not d.popups(), timeout=10)
    if not any(abs(cx - pointer[0]) <= 2 and abs(cy - pointer[1]) <= 2 for cx, cy in corners):
        raise Failure(f"expected the menu's corner at the pointer {pointer}, seen {corners}")


def input_acts_on_face_pixels(widget, dpi):
    widget.start()
    expect_size_and_centre(widget)
    faces.expect_face(widget, 20)
    expect_hand_cursor(widget)

    # A knob drag moves one level per face pixel, a part of one moves nothing.
    left, top, _, _ = widget.geometry()
    scale = widget.scale
    d.pointer_to(left + KNOB_GRIP[0] * scale, top + KNOB_GRIP[1] * scale)
    d.run("xdotool", "mousedown", "1")
    try:
        for face_pixels, extra, level in ((5, 0, 15), (5, scale - 1, 15), (8, 0, 12)):
            d.pointer_to(left + KNOB_GRIP[0] * scale,
                         top + KNOB_GRIP[1] * scale + face_pixels * scale + extra)
            faces.expect_face(widget, level, what=f"level {level:02d} with the pointer "
                          f"{face_pixels} face pixels and {extra} more below the press")
    finally:
        d.run("xdotool", "mouseup", "1")
    faces.expect_still(widget, 12)

    steps.focus(widget)
    widget.wheel(+1)
    faces.expect_face(widget, 13, what="level 13 from one wheel notch away from the user")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    widget.click(*faces.MUTE_BOX)
    faces.expect_face(widget, 13, box="ticked", what="the ticked box after a click on the box")
    time.sleep(steps.PAST_DOUBLE_CLICK)
    expect_menu_at_pointer(widget)
    where = about.open_about_box(widget)
    # The box's frame is the system's; its client is laid out at the scale.
    about.expect_about_box_holds_its_contents(where, scale)
    left, top, _, _ = where
    d.pointer_to(left + about.ABOUT_OK[0] * scale, top + about.ABOUT_OK[1] * scale)
    d.run("xdotool", "click", "1")
    about.expect_about_box_closed("by its OK button")
    where = steps.exit_by_double_click(widget)
    steps.expect_position_in_twips(widget.settings(), *where, "after the exit",
                               twips_per_pixel=1440 / dpi)


def a_stored_position_is_in_the_displays_twips(widget, dpi):
    twips = (1440, 2880)  # one and two inches from the top-left corner
    # The knob's size stored too: without it the first tick draws the small one.
    with open(widget.ini, "w", encoding="latin-1", newline="\r\n") as f:
        f.write(f"[Data]\nX={twips[0]}\nY={twips[1]}\nBARSIZE=Large\n")
    widget.start()
    expected = (dpi, 2 * dpi)
    d.wait_for(f"the widget stored at {twips} twips at {expected} pixels",
               lambda: widget.position() == expected, seen=widget.position)
    faces.expect_face(widget, 20)
    steps.exit_by_double_click(widget)
    seen = widget.settings()
    if (seen.get("X"), seen.get("Y")) != tuple(str(t) for t in twips):
        raise Failure(f"expected X={twips[0]} Y={twips[1]} written back, seen "
                      f"X={seen.get('X')} Y={seen.get('Y')}")


CASES = (input_acts_on_face_pixels, a_stored_position_is_in_the_displays_twips)


def run(exe, *chosen):
    dpis = [dpi for index, dpi in enumerate([int(a) for a in chosen] or DPIS)
            if e2e_env.in_shard(index)]
    failed = 0
    original = d.registry_value(d.DESKTOP_KEY, LOGPIXELS)
    try:
        for dpi in dpis:
            d.set_registry_value(d.DESKTOP_KEY, LOGPIXELS, str(dpi), "REG_DWORD")
            d.restart_wineserver()
            for function in CASES:
                name = f"{function.__name__} at {dpi} dpi"
                directory = d.new_directory(f"{function.__name__[:16]}-{dpi}")
                widget = d.Widget(exe, directory, scale=scale_for(dpi))
                failed += d.run_case(name, lambda: function(widget, dpi), widget, directory) == "fail"
    finally:
        d.set_registry_value(d.DESKTOP_KEY, LOGPIXELS, original, "REG_DWORD")
        d.restart_wineserver()
    print(f"FAILED ({failed} cases)" if failed else "PASSED")
    return 1 if failed else 0


def main():
    return e2e_env.main(__doc__, run, d.environment_problem, more="*")


if __name__ == "__main__":
    sys.exit(main())
