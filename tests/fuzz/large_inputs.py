#!/usr/bin/env python3
"""Writes the fuzz inputs too large to keep in the repository into OUT_DIR.

Usage: large_inputs.py OUT_DIR

A 5 MB settings file (below the portable store's 8 MiB limit, so it is read
and edited) and a 9 MB one (past it, so it must be left alone), each with the
widget's keys and a section of another program's.
"""

import os
import sys

HEAD = (b"[Data]\r\nX=150\r\nY=300\r\nVOLSTART=ON\r\nVOLLEVEL=07\r\nExtra=1\r\n"
        b"[Other]\r\nkeep=this\r\n")


def settings_file(megabytes):
    line = b"; " + b"filler " * 11 + b"\r\n"
    body = line * (megabytes * 1_000_000 // len(line))
    return HEAD + body + b"[Last]\r\nkeep=this too\r\n"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    for megabytes in (5, 9):
        with open(os.path.join(sys.argv[1], f"settings_{megabytes}mb.ini"), "wb") as f:
            f.write(settings_file(megabytes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
