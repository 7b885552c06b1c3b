#!/usr/bin/env python3
"""Writes the README's pictures of the real sorami.exe under Wine.

Usage: win32_screenshots.py PATH_TO_SORAMI_EXE [DOCS_DIR]

docs/widget.png is the widget enlarged 8 times, docs/menu.png the widget with
its context menu open, enlarged twice; both without smoothing, so the pixel art
shows. Run it by hand in the environment of tests/env/start.sh.
"""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

import faces
import win32_driver as d

MARGIN = 8
MENU_AT = (28, 27)  # a right press on the level glyph, so the menu hides little


def write_png(grab, left, top, width, height, factor, path):
    rows = d.crop(grab, left, top, width, height)
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(c for row in rows for px in row for c in px)
    subprocess.run(["convert", "ppm:-", "-sample", f"{factor * 100}%", "-strip",
                    "-define", "png:exclude-chunks=date,time", f"png:{path}"],
                   input=ppm, check=True)
    print(f"wrote {path} ({width * factor}x{height * factor})")


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    exe = os.path.abspath(sys.argv[1])
    docs = Path(sys.argv[2] if len(sys.argv) == 3 else Path(__file__).resolve().parents[2] / "docs")
    problem = d.environment_problem() or (shutil.which("convert") is None and "no convert")
    if problem:
        print(f"cannot take the pictures: {problem}", file=sys.stderr)
        return 1
    docs.mkdir(parents=True, exist_ok=True)
    directory = d.new_directory("screenshots")
    widget = d.Widget(exe, directory)
    try:
        widget.start()
        art = faces.Art()
        d.wait_for("the widget's face", lambda: widget.face() == art.face(20))
        left, top = widget.position()
        write_png(d.grab_root(), left, top, d.SIZE, d.SIZE, 8, docs / "widget.png")

        menu = widget.open_menu(*MENU_AT)[0]
        time.sleep(0.5)  # the menu draws itself after it is mapped
        right = max(left + d.SIZE, menu[0] + menu[2]) + MARGIN
        bottom = max(top + d.SIZE, menu[1] + menu[3]) + MARGIN
        x, y = left - MARGIN, top - MARGIN
        write_png(d.grab_root(), x, y, right - x, bottom - y, 2, docs / "menu.png")
        d.run("xdotool", "key", "Escape")
    except d.Failure as failure:
        print(f"cannot take the pictures: {failure}", file=sys.stderr)
        return 1
    finally:
        widget.stop()
        shutil.rmtree(directory, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
