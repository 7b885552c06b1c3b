"""One table of malformed settings files for both builds, and what each must
leave behind.

Shared by malformed_settings_linux_test.py and malformed_settings_win32_test.py.
Every case must start the program with its window shown, keep the volume in
range (and at the stored level when it restores one), end by the menu's exit
with code 0, and leave each line that the widget does not own as it was:
other sections, and keys of "Data" other than the widget's eight.
"""

import random
import re
import subprocess
import sys
from dataclasses import dataclass

import e2e_env

OWNED_KEYS = {"X", "Y", "BARSIZE", "VOLSTART", "VOLLEVEL", "VOLMUTE", "VOLMUTE_E", "ACTIVE_W"}
# The context menu's exit, the last of its eight top-level items.
EXIT_KEYS = ("Down",) * 9 + ("Return",)
KEEP = b"[Other]\r\nkeep=this\r\n"
BOM = b"\xef\xbb\xbf"


@dataclass
class Case:
    name: str
    content: bytes = None  # None: the settings path is a directory
    level: int = None  # the level a VOLSTART "ON" case must restore
    # A restored file without exactly "Large" gives the small knob; a first
    # start (no "X") the large one.
    knob: str = "small"
    # The stored position lies wholly off the screen.
    off_screen: bool = False


def _positions(value):
    return b"[Data]\r\nX=" + value + b"\r\nY=" + value + b"\r\nExtra=1\r\n" + KEEP


def _restored(level):
    return (b"[Data]\r\nX=1500\r\nY=1500\r\nVOLSTART=ON\r\nVOLLEVEL=" + level +
            b"\r\nVOLMUTE=OFF\r\nExtra=1\r\n" + KEEP)


def _five_megabytes():
    line = b"; " + b" ".join([b"filler"] * 11) + b"\r\n"
    return (b"[Data]\r\nX=1500\r\nY=1500\r\nExtra=1\r\n" + KEEP +
            line * (5_000_000 // len(line)) + b"[Last]\r\nkeep=this too\r\n")


CASES = [
    Case("empty", b"", knob="large"),
    Case("binary_junk", bytes(random.Random(7).randrange(256) for _ in range(2048)) +
         b"\r\n" + KEEP, knob="large"),
    Case("five_megabytes", _five_megabytes()),
    Case("value_of_600_characters", b"[Data]\r\nX=1500\r\nY=1500\r\nExtra=" + b"v" * 600 +
         b"\r\nBARSIZE=Large" + b"e" * 595 + b"\r\n" + KEEP),
    # LF, CRLF and CR alone; the lone CR starts a line, where every reader
    # sees a line end or blank space.
    Case("mixed_line_ends", b"[Data]\nX=1500\r\nY=1500\n\rExtra=1\r\n\r[Other]\nkeep=this\r\n"),
    Case("byte_order_mark", BOM + b"[Data]\r\nX=1500\r\nY=1500\r\nExtra=1\r\n" + KEEP),
    Case("duplicate_sections_and_keys", b"[Data]\r\nX=1500\r\nX=9000\r\nExtra=1\r\n" + KEEP +
         b"[DATA]\r\nY=99999\r\nExtra=2\r\n[Other]\r\nkeep=that\r\nkeep=this\r\n"),
    Case("position_1e40", _positions(b"1e40"), off_screen=True),
    Case("position_minus_99999999", _positions(b"-99999999"), off_screen=True),
    Case("position_abc", _positions(b"abc")),
    Case("position_with_blanks", _positions(b" 150 ")),
    Case("level_99", _restored(b"99"), level=20),
    Case("level_minus_3", _restored(b"-3"), level=0),
    Case("level_7_5", _restored(b"7.5"), level=7),
    Case("level_0x10", _restored(b"0x10"), level=0),
    Case("barsize_large_in_words", b"[Data]\r\nX=1500\r\nY=1500\r\nBARSIZE=large\r\nExtra=1\r\n" +
         KEEP),
    Case("path_is_a_directory", None, knob="large"),
]


def foreign_lines(data):
    """The lines the widget does not own, in order, without their line ends:
    every line outside a "Data" section, and the lines of a "Data" section
    other than the widget's keys. Lines end at LF, CRLF or CR alone."""
    kept, in_data = [], False
    if data.startswith(BOM):
        data = data[len(BOM):]
    for line in re.split(rb"\r\n|\n|\r", data):
        body = line.strip(b" \t")
        if body.startswith(b"[") and b"]" in body:
            in_data = body[1:body.rindex(b"]")].strip().lower() == b"data"
            if in_data:
                continue  # the widget's own section: it may add one
        elif in_data and body.split(b"=", 1)[0].strip().decode("latin-1") in OWNED_KEYS:
            continue
        if body:
            kept.append(line)
    return kept


def expect_foreign_lines_kept(before, after, failure):
    old, new = foreign_lines(before), foreign_lines(after)
    if old != new:
        gone = [line for line in old if line not in new][:3]
        added = [line for line in new if line not in old][:3]
        raise failure(f"lines the widget does not own changed: {len(old)} before, "
                      f"{len(new)} after; gone {gone}, new {added}")


def run_table(run_case, chosen, expected_errors):
    """Runs each chosen case (all when none is chosen); prints one line per case."""
    failed = 0
    for index, case in enumerate(CASES):
        if chosen and case.name not in chosen or not e2e_env.in_shard(index):
            continue
        try:
            note = run_case(case)
        except (*expected_errors, subprocess.CalledProcessError) as failure:
            failed += 1
            print(f"FAIL {case.name}: {failure}")
        else:
            print(f"ok   {case.name}" + (f" ({note})" if note else ""))
        sys.stdout.flush()
    print(f"FAILED ({failed} cases)" if failed else "PASSED")
    return 1 if failed else 0
