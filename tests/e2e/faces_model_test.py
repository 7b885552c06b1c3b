#!/usr/bin/env python3
"""The end-to-end tests' model of the face (faces.py) against the faces the
widget composes: each state of both widgets at 1x, 2x and 3x, as
sorami_face_pictures writes them from ComposeFace. A model that drifts from
the art would let the pixel checks of the real windows pass or fail for the
wrong reason.

Usage: faces_model_test.py PATH_TO_SORAMI_FACE_PICTURES
Exits 1 naming each face that differs, else 0.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

import faces
from faces import Failure

LEVEL = 14  # the level sorami_face_pictures draws

# name: (box, microphone, on_air)
STATES = {
    "output": ("empty", False, False),
    "output-muted": ("ticked", False, False),
    "microphone": ("empty", True, False),
    "microphone-muted": ("ticked", True, False),
    "microphone-on-air": ("empty", True, True),
    "microphone-muted-on-air": ("ticked", True, True),
}


def read_ppm(path):
    """A P6 picture as rows of RGB tuples, as a widget's face() gives them."""
    data = path.read_bytes()
    magic, width, height, maxval, pixels = data.split(maxsplit=4)
    assert magic == b"P6" and maxval == b"255", path
    width, height = int(width), int(height)
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


class Picture:
    """A composed face in the place of a real window: what expect_face reads."""

    def __init__(self, pixels, scale):
        self.pixels, self.scale = pixels, scale

    def face(self):
        return self.pixels


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = []
    with tempfile.TemporaryDirectory() as directory:
        written = subprocess.run([sys.argv[1], directory], check=True, capture_output=True,
                                 text=True).stdout.split()
        expected_names = {f"{name}-{scale}x.ppm" for name in STATES for scale in (1, 2, 3)}
        if set(written) != expected_names:
            problems.append(f"pictures written: {sorted(written)}")
        for name, (box, microphone, on_air) in STATES.items():
            for scale in (1, 2, 3):
                picture = Picture(read_ppm(Path(directory) / f"{name}-{scale}x.ppm"), scale)
                try:
                    faces.expect_face(picture, LEVEL, box=box, microphone=microphone,
                                      on_air=on_air)
                except Failure as failure:
                    problems.append(f"{name} at {scale}x: {failure}")
                # What a failure message says about the face.
                said = faces.describe(picture.face(), scale)
                want = [f"{faces.art.panel_name(microphone, box)} panel",
                        "on air" if on_air else "no on-air frame",
                        f"glyph {LEVEL}", f"{box} box", f"large knob at (2,{24 - LEVEL})"]
                missing = [w for w in want if w not in said]
                if missing:
                    problems.append(f"{name} at {scale}x described as '{said}', without {missing}")
        # A face of another state is told apart, with what it shows instead.
        muted_on_air = Picture(read_ppm(Path(directory) / "microphone-muted-on-air-2x.ppm"), 2)
        try:
            faces.expect_still(muted_on_air, LEVEL, box="ticked", microphone=True)
            problems.append("the on-air face passed for one off air")
        except Failure as failure:
            if "microphone muted panel; on air" not in str(failure):
                problems.append(f"unclear failure: {failure}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
