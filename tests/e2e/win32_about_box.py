"""The about box of the Windows build: finding it, opening it from the menu,
and checking its place and its contents against its layout.
"""

import time

import win32_driver as d
from faces import BACKGROUND, region
from win32_driver import Failure
from win32_steps import ABOUT, PAST_DOUBLE_CLICK

ABOUT_TITLE = "バージョン情報"
# The about box's layout in its own pixels (shell/about_layout.h): its client
# area, and each element as (left, top, width, height).
ABOUT_CLIENT = (263, 82)
ABOUT_ELEMENTS = {"the picture": (12, 14, 32, 32), "the product name": (56, 12, 137, 19),
                  "the version": (101, 35, 101, 19), "the credit line": (52, 62, 185, 15),
                  "the OK button": (205, 8, 53, 23)}
ABOUT_OK = (205 + 53 // 2, 8 + 23 // 2)


def about_box():
    """The about box's X window and geometry once it is the only popup left."""
    found = d.visible_windows("--name", f"^{ABOUT_TITLE}$")
    if len(found) != 1:
        return None
    where = d.geometry(found[0])
    return (found[0], where) if where and d.popups() == [where] else None


def open_about_box(widget):
    time.sleep(PAST_DOUBLE_CLICK)
    widget.open_menu(*BACKGROUND)
    for key in ABOUT:
        d.run("xdotool", "key", key)
        time.sleep(0.2)
    window, where = d.wait_for(f"a window titled {ABOUT_TITLE} and no menu", about_box,
                               seen=d.popups)
    expect_centred_and_topmost(window, where, widget.scale)
    return where


def expect_centred_and_topmost(window, where, scale=1):
    # Wine's X window is the client area alone (a window manager frames it from
    # outside): the side edges of the frame are as wide as each other, and the
    # caption above it is higher than the bottom edge, so the client's middle is
    # the screen's across and a little below it down.
    left, top, width, height = where
    screen_w, screen_h = map(int, d.run("xdotool", "getdisplaygeometry").split())
    middle = (left + width // 2, top + height // 2)
    across, down = middle[0] - screen_w // 2, middle[1] - screen_h // 2
    if abs(across) > 2 or not 0 <= down <= 30 * scale:
        raise Failure(f"expected the box centred on the screen, seen its {width}x{height} "
                      f"client at {(left, top)}, its middle {across:+d},{down:+d} from the "
                      "screen's")
    state = d.run("xprop", "-id", window, "_NET_WM_STATE")
    if "_NET_WM_STATE_ABOVE" not in state:
        raise Failure(f"expected the about box top-most, seen {state.strip()}")


def face_colour(rows):
    """The box's own colour: the one most of its pixels have."""
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    return max(counts, key=counts.get)


def ink(rows, face):
    """The pixels of text or a frame: all that is not the face."""
    return [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if pixel != face]


def expect_about_box_holds_its_contents(where, scale=1):
    """The client area is the layout's, laid out at the scale, and every element
    is seen in it: the rule's rows across it, text in each text's place, the OK
    button's frame down its right edge."""
    left, top, width, height = where
    client = (ABOUT_CLIENT[0] * scale, ABOUT_CLIENT[1] * scale)
    if (width, height) != client:
        raise Failure(f"expected the about box's client {client[0]}x{client[1]}, seen "
                      f"{width}x{height}")
    for name, (x, y, w, h) in ABOUT_ELEMENTS.items():
        if (x + w) * scale > width or (y + h) * scale > height:
            raise Failure(f"{name} at {(x, y)} {w}x{h} does not lie inside the {width}x{height} "
                          "client")
    # Drawn once the box has painted; each element must show where it is laid out.
    def painted():
        rows = d.crop(d.grab_root(), left, top, width, height)
        return rows if set(rows[58 * scale]) == {(255, 255, 255)} else None

    box = d.wait_for(f"the about box painted, its rule's white row at y {58 * scale}", painted)
    face = face_colour(box)
    dark = box[59 * scale:61 * scale]
    if any(len(set(row)) != 1 or row[0] in (face, (255, 255, 255)) or row != dark[0]
           for row in dark):
        raise Failure(f"expected a dark rule {2 * scale} rows high below the white row, seen "
                      f"{[sorted(set(row))[:3] for row in dark]}")
    for name in ("the picture", "the product name", "the version", "the credit line"):
        x, y, w, h = (v * scale for v in ABOUT_ELEMENTS[name])
        if not ink(region(box, x, y, w, h), face):
            raise Failure(f"nothing drawn in the place of {name}")
    x, y, w, h = (v * scale for v in ABOUT_ELEMENTS["the OK button"])
    edge = [box[row][x + w - 1] for row in range(y + 2 * scale, y + h - 2 * scale)]
    if len(ink([edge], face)) < len(edge) // 2:
        raise Failure(f"the OK button's right edge at x {x + w - 1} is not drawn: {edge[:4]}")


def expect_about_box_closed(how):
    d.wait_for(f"the about box to close {how}",
               lambda: not d.visible_windows("--name", f"^{ABOUT_TITLE}$") and not d.popups(),
               seen=d.popups)
