"""The widget's face: its artwork, read from the same pixel maps the
executable is built from (shell/art/), its places, and the checks that a
face shows a state: the output's, or the microphone's with its own panel,
turned dark while muted and framed in red while on air.

Both builds draw the same face pixel for pixel, so the Linux tests hold the
Linux widget's pixels against these faces too. A face that does not show
raises win32_driver's Failure, which those tests catch as well.
"""

import time
from pathlib import Path

from win32_driver import Failure, wait_for

ART_DIR = Path(__file__).resolve().parents[2] / "shell" / "art"


def read_map(name):
    """Returns the frames of one pixel map as lists of rows of RGB tuples (None
    where the map is clear), and its colours by their names."""
    palette, names = {}, {}
    size = frames = None
    lines = (ART_DIR / name).read_text(encoding="ascii").splitlines()
    for index, line in enumerate(lines):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "size":
            size = int(words[1]), int(words[2])
        elif words[0] == "frames":
            frames = int(words[1])
        elif words[0] == "colour":
            palette[words[1]] = tuple(int(w) for w in words[2:5])
            names[" ".join(words[5:])] = palette[words[1]]
        elif words[0] == "clear":
            palette[words[1]] = None
        elif words[0] == "pixels":
            body = [row for row in lines[index + 1:] if row.strip()]
            break
    width, height = size
    body = body[:height]
    count = frames or 1
    pictures = []
    for frame in range(count):
        start = frame * (width + 1)  # frames stand side by side, one space apart
        pictures.append([[palette[c] for c in row[start:start + width]] for row in body])
    return pictures, names


class Art:
    def __init__(self):
        self.background = read_map("background.txt")[0][0]
        self.panels = {"output": self.background,
                       "microphone": read_map("panel_microphone.txt")[0][0],
                       "microphone muted": read_map("panel_microphone_muted.txt")[0][0]}
        self.on_air_frame = read_map("on_air_frame.txt")[0][0]
        self.knobs = {"large": read_map("knob_large.txt")[0][0],
                      "small": read_map("knob_small.txt")[0][0]}
        self.boxes = {"empty": read_map("box_empty.txt")[0][0],
                      "ticked": read_map("box_ticked.txt")[0][0]}
        digits = read_map("digits.txt")[0]
        # The digits on a clear ground: they stand on whichever panel is under them.
        self.clear_glyphs = []
        for level in range(21):
            glyph = [[None] * 9 for _ in range(8)]
            for place, digit in ((1, level // 10), (5, level % 10)):
                for y in range(6):
                    glyph[1 + y][place:place + 3] = digits[digit][y]
            self.clear_glyphs.append(glyph)
        self.glyphs = self.glyphs_on("output")

    def glyphs_on(self, panel):
        """The 21 glyphs as they show on a panel ("output", "microphone",
        "microphone muted")."""
        ground = region(self.panels[panel], 21, 21, 9, 8)
        glyphs = []
        for glyph in self.clear_glyphs:
            shown = [list(row) for row in ground]
            paste(shown, glyph, 0, 0)
            glyphs.append(shown)
        return glyphs

    @staticmethod
    def knob_left(size):
        return 2 if size == "large" else 7

    @staticmethod
    def panel_name(microphone, box):
        """The microphone's panel turns with the ticked box; the output's never."""
        if not microphone:
            return "output"
        return "microphone muted" if box == "ticked" else "microphone"

    def face(self, level, knob="large", box="empty", microphone=False, on_air=False):
        """The whole 32x32 face that the widget should show: panel, the on-air
        frame, then box, glyph and knob over them."""
        face = [list(row) for row in self.panels[self.panel_name(microphone, box)]]
        if on_air:
            paste(face, self.on_air_frame, 0, 0)
        paste(face, self.boxes[box], 20, 11)
        paste(face, self.clear_glyphs[level], 21, 21)
        paste(face, self.knobs[knob], self.knob_left(knob), 24 - level)
        return face


def paste(target, picture, left, top):
    """Draws the picture's pixels over the target; clear ones (None) leave it."""
    for y, row in enumerate(picture):
        for x, pixel in enumerate(row):
            if pixel is not None:
                target[top + y][left + x] = pixel


def region(face, left, top, width, height):
    return [row[left:left + width] for row in face[top:top + height]]


def enlarged(picture, scale):
    """Every pixel repeated scale times across and down."""
    return [[pixel for pixel in row for _ in range(scale)] for row in picture for _ in range(scale)]


# Past one 500 ms poll period after the last input: a level that was not
# written to the mixer would be read back and shown by then.
PAST_A_POLL = 1.2

BACKGROUND = (15, 2)  # above the knob's highest place
MUTE_BOX = (25, 15)
GLYPH = (25, 25)

art = Art()


def describe(face, scale=1):
    """What the face shows, element by element, for failure messages."""
    face = [row[::scale] for row in face[::scale]]  # one device pixel of each face pixel
    panels = [name for name, picture in art.panels.items() if face and face[3][3] == picture[3][3]]
    parts = [f"{panels[0]} panel" if panels else "no known panel"]
    rings = [(x, y) for y in range(32) for x in range(32) if min(x, y) < 2 or max(x, y) > 29]
    on_air = all(y < len(face) and x < len(face[y]) and face[y][x] == art.on_air_frame[y][x]
                 for x, y in rings)
    parts.append("on air" if on_air else "no on-air frame")
    knobs = [f"{size} knob at ({art.knob_left(size)},{top})"
             for size, picture in art.knobs.items() for top in range(4, 25)
             if region(face, art.knob_left(size), top, len(picture[0]), len(picture)) == picture]
    parts.append(", ".join(knobs) or "no knob on the track")
    glyph = region(face, 21, 21, 9, 8)
    glyphs = art.glyphs_on(panels[0]) if panels else art.glyphs
    levels = [f"{level:02d}" for level, picture in enumerate(glyphs) if picture == glyph]
    parts.append(f"glyph {levels[0]}" if levels else "no level glyph")
    box = region(face, 20, 11, 10, 10)
    boxes = [name for name, picture in art.boxes.items() if picture == box]
    parts.append(f"{boxes[0]} box" if boxes else "no mute box")
    return "; ".join(parts)


def differences(face, expected):
    return [(x, y) for y, row in enumerate(expected) for x, pixel in enumerate(row)
            if y >= len(face) or x >= len(face[y]) or face[y][x] != pixel]


def state(level, knob, box, microphone, on_air):
    """A face's state in words, for failure messages."""
    words = f"level {level:02d}, {knob} knob at ({art.knob_left(knob)},{24 - level}), {box} box"
    if microphone:
        words = f"{art.panel_name(microphone, box)} panel, " + words
    return words + (", on air" if on_air else "")


def expect_face(widget, level, knob="large", box="empty", what=None, microphone=False,
                on_air=False):
    """Waits until the whole face is the one drawn from the art for this state,
    each of its pixels a square of widget.scale device pixels. microphone: the
    microphone widget's face (its panel dark while box is "ticked"); on_air:
    framed in red, as while a program records from it."""
    expected = enlarged(art.face(level, knob, box, microphone, on_air), widget.scale)
    last = {}

    def shows():
        last["face"] = widget.face()
        return last["face"] == expected

    def seen():
        face = last["face"]
        wrong = differences(face, expected)
        return (f"{describe(face, widget.scale)} ({len(wrong)} device pixels differ, "
                f"first at {wrong[0]})")

    wait_for(what or state(level, knob, box, microphone, on_air), shows, seen=seen)


def expect_still(widget, level, knob="large", box="empty", microphone=False, on_air=False):
    """After a poll has run, the face must still show the same state."""
    time.sleep(PAST_A_POLL)
    expected = enlarged(art.face(level, knob, box, microphone, on_air), widget.scale)
    face = widget.face()
    if face != expected:
        raise Failure(f"after a poll expected {state(level, knob, box, microphone, on_air)}; "
                      f"seen {describe(face, widget.scale)}: the mixer did not keep it")
