#!/usr/bin/env python3
"""Builds the widget's pictures from the text pixel maps beside this script.

Usage: make_art.py MAP_DIR OUT_DIR

Writes into OUT_DIR the 24-bit bitmaps of the panel, knobs, mute boxes and
level glyphs, the hand cursor, the two icons, the application icon as a PNG
for desktop menus, and art_pixels.cpp (the same pixels as constant arrays for
the portable code). Only the standard library
is used, so any Python 3 that CMake finds will do.

A map is a header, then the line "pixels", then one line per pixel row:
    size W H             picture size (required)
    hotspot X Y          cursor hot spot
    frames N             N pictures side by side, one space between them
    colour C R G B name  character C stands for RGB(R,G,B); the name is a note
    clear C              character C stands for a transparent pixel
Header lines starting with '#' are notes. Any fault in a map stops the build
with the file, the line and what is wrong.
"""

import os
import struct
import sys
import zlib

OPAQUE = 0xFF000000
GLYPH_W, GLYPH_H = 9, 8
LEVELS = 21


class MapError(Exception):
    pass


class Picture:
    def __init__(self, width, height, pixels, hotspot=None):
        self.width = width
        self.height = height
        self.pixels = pixels  # ARGB, row-major, top row first
        self.hotspot = hotspot

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def paste(self, other, left, top):
        """Opaque pixels of other, drawn with its top-left corner at (left, top)."""
        out = list(self.pixels)
        for y in range(other.height):
            for x in range(other.width):
                p = other.at(x, y)
                if p >> 24 and 0 <= left + x < self.width and 0 <= top + y < self.height:
                    out[(top + y) * self.width + left + x] = p
        return Picture(self.width, self.height, out)


def parse_map(path):
    """Returns the list of pictures (frames) of one map file."""
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise MapError(f"{path}: cannot read: {e}")

    def fail(lineno, message):
        raise MapError(f"{path}:{lineno}: {message}")

    def numbers(lineno, key, words, count, low, high):
        if len(words) != count:
            fail(lineno, f"'{key}' takes {count} numbers")
        try:
            values = [int(w) for w in words]
        except ValueError:
            fail(lineno, f"not a whole number in '{' '.join(words)}'")
        for v in values:
            if not low <= v <= high:
                fail(lineno, f"{v} is outside {low}..{high}")
        return values

    size = None
    hotspot = None
    frames = 1
    palette = {}
    body = None
    for i, line in enumerate(lines):
        lineno = i + 1
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        words = line.split()
        key = words[0]
        if key == "pixels":
            body = (lineno + 1, lines[i + 1:])
            break
        if key == "size":
            size = numbers(lineno, key, words[1:], 2, 1, 256)
        elif key == "hotspot":
            hotspot = numbers(lineno, key, words[1:], 2, 0, 255)
        elif key == "frames":
            frames = numbers(lineno, key, words[1:], 1, 1, 100)[0]
        elif key in ("colour", "clear"):
            if len(line.split(None, 1)) < 2:
                fail(lineno, f"'{key}' needs a character")
            rest = line.split(None, 1)[1]
            char = rest[0]
            if char in palette:
                fail(lineno, f"character '{char}' is defined twice")
            if key == "clear":
                if rest[1:].strip():
                    fail(lineno, "'clear' takes only the character")
                palette[char] = 0
            else:
                rgb = numbers(lineno, key, rest[1:].split()[:3], 3, 0, 255)
                palette[char] = OPAQUE | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        else:
            fail(lineno, f"unknown header line '{key}'")

    if size is None:
        fail(len(lines), "no 'size' line")
    if body is None:
        fail(len(lines), "no 'pixels' line")
    width, height = size
    if hotspot and not (hotspot[0] < width and hotspot[1] < height):
        fail(len(lines), f"hot spot {hotspot} lies outside {width}x{height}")

    first, rows = body
    while rows and not rows[-1].strip():
        rows = rows[:-1]
    if len(rows) != height:
        fail(first, f"{len(rows)} pixel rows, expected {height}")
    grids = [[] for _ in range(frames)]
    for r, row in enumerate(rows):
        lineno = first + r
        parts = row.split(" ") if frames > 1 else [row]
        if len(parts) != frames:
            fail(lineno, f"{len(parts)} pictures on the row, expected {frames}")
        for n, part in enumerate(parts):
            if len(part) != width:
                fail(lineno, f"row is {len(part)} pixels wide, expected {width}")
            for c in part:
                if c not in palette:
                    fail(lineno, f"character '{c}' is not in the palette")
                grids[n].append(palette[c])
    return [Picture(width, height, g, hotspot) for g in grids]


def single(path):
    pictures = parse_map(path)
    if len(pictures) != 1:
        raise MapError(f"{path}: expected one picture, found {len(pictures)}")
    return pictures[0]


def level_glyphs(digits, path):
    if len(digits) != 10 or any((d.width, d.height) != (3, 6) for d in digits):
        raise MapError(f"{path}: expected ten digits of 3x6 pixels")
    panel = digits[0].at(1, 1)  # the hole of the 0
    glyphs = []
    for level in range(LEVELS):
        base = Picture(GLYPH_W, GLYPH_H, [panel] * (GLYPH_W * GLYPH_H))
        base = base.paste(digits[level // 10], 1, 1)
        glyphs.append(base.paste(digits[level % 10], 5, 1))
    return glyphs


def opaque_only(name, picture):
    if any(p >> 24 == 0 for p in picture.pixels):
        raise MapError(f"{name}: a bitmap cannot hold transparent pixels")


def bmp24(picture):
    stride = (picture.width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(picture.height)):
        row = bytearray()
        for x in range(picture.width):
            p = picture.at(x, y)
            row += bytes((p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF))
        data += row + bytes(stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 24, 0, len(data),
                         2835, 2835, 0, 0)
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + data


def icon_file(name, picture, bpp):
    """An .ico, or a .cur when the picture has a hot spot: one palette image with its mask."""
    colours = [OPAQUE]  # black first: transparent pixels draw index 0 under a set mask bit
    for p in picture.pixels:
        if p >> 24 and p not in colours:
            colours.append(p)
    if len(colours) > 1 << bpp:
        raise MapError(f"{name}: {len(colours)} colours do not fit {bpp} bits per pixel")
    index = {c: i for i, c in enumerate(colours)}
    w, h = picture.width, picture.height

    xor = bytearray()
    stride = (w * bpp + 31) // 32 * 4
    for y in reversed(range(h)):
        bits = [index.get(picture.at(x, y), 0) for x in range(w)]
        row = bytearray()
        if bpp == 8:
            row += bytes(bits)
        elif bpp == 4:
            for x in range(0, w, 2):
                row.append(bits[x] << 4 | (bits[x + 1] if x + 1 < w else 0))
        else:
            raise MapError(f"{name}: {bpp} bits per pixel are not written")
        xor += row + bytes(stride - len(row))

    mask = bytearray()
    mask_stride = (w + 31) // 32 * 4
    for y in reversed(range(h)):
        row = bytearray(mask_stride)
        for x in range(w):
            if picture.at(x, y) >> 24 == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row

    palette = bytearray()
    for c in colours + [0] * ((1 << bpp) - len(colours)):
        palette += bytes((c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0))
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + palette + xor + mask

    if picture.hotspot:
        kind, field1, field2 = 2, picture.hotspot[0], picture.hotspot[1]
    else:
        kind, field1, field2 = 1, 1, bpp
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, (1 << bpp) % 256, 0, field1, field2,
                        len(image), 6 + 16)
    return directory + entry + image


def png(picture):
    """An 8-bit RGBA PNG: what desktop menus and icon themes read."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(picture.height):
        raw.append(0)  # filter: none
        for x in range(picture.width):
            p = picture.at(x, y)
            raw += bytes(((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24))
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def cpp_source(pictures, glyphs):
    out = [
        "// Written by shell/art/make_art.py from the pixel maps in shell/art/:",
        "// change the maps, not this file.",
        '#include "shell/art/art.h"',
        "",
        "#include <cstddef>",
        "",
        "namespace sorami::art {",
        "namespace {",
        "",
    ]

    def array(name, picture):
        out.append(f"constexpr std::uint32_t {name}[] = {{")
        for i in range(0, len(picture.pixels), 8):
            chunk = picture.pixels[i:i + 8]
            out.append("    " + ", ".join(f"0x{p:08X}u" for p in chunk) + ",")
        out.append("};")
        out.append("")

    for name, picture in pictures:
        array(f"k{name}Pixels", picture)
    for level, glyph in enumerate(glyphs):
        array(f"kGlyph{level:02d}Pixels", glyph)
    for name, picture in pictures:
        size = f"{picture.width}, {picture.height}"
        out.append(f"constexpr Picture k{name}{{{size}, k{name}Pixels}};")
    out.append(f"constexpr Picture kGlyphs[{len(glyphs)}] = {{")
    for level, glyph in enumerate(glyphs):
        out.append(f"    {{{glyph.width}, {glyph.height}, kGlyph{level:02d}Pixels}},")
    out += [
        "};",
        "constexpr Picture kNoPicture{0, 0, nullptr};",
        "",
        "}  // namespace",
        "",
        "std::uint32_t Picture::At(int x, int y) const {",
        "  if (x < 0 || y < 0 || x >= width || y >= height) return 0;",
        "  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +",
        "                static_cast<std::size_t>(x)];",
        "}",
        "",
    ]
    for function, name in (("Background()", "Background"), ("KnobSmall()", "KnobSmall"),
                           ("KnobLarge()", "KnobLarge"), ("AboutImage()", "AboutImage"),
                           ("HandCursor()", "HandCursor"), ("WindowIcon()", "WindowIcon")):
        out.append(f"const Picture& {function} {{ return k{name}; }}")
    out += [
        "const Picture& MuteBox(bool ticked) { return ticked ? kBoxTicked : kBoxEmpty; }",
        "const Picture& LevelGlyph(int level) {",
        f"  return level >= 0 && level < {len(glyphs)} ? kGlyphs[level] : kNoPicture;",
        "}",
        "",
        "}  // namespace sorami::art",
        "",
    ]
    return "\n".join(out)


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        print("usage: make_art.py MAP_DIR OUT_DIR", file=sys.stderr)
        return 2
    maps, out = argv[1], argv[2]

    def path(name):
        return os.path.join(maps, name + ".txt")

    try:
        background = single(path("background"))
        knob_small = single(path("knob_small"))
        knob_large = single(path("knob_large"))
        box_empty = single(path("box_empty"))
        box_ticked = single(path("box_ticked"))
        hand = single(path("cursor_hand"))
        window_icon = single(path("window_icon"))
        glyphs = level_glyphs(parse_map(path("digits")), path("digits"))
        if not hand.hotspot:
            raise MapError(f"{path('cursor_hand')}: a cursor needs a 'hotspot' line")
        # The about box and the executable show the widget as it looks at level 20.
        about = background.paste(knob_large, 2, 4).paste(box_empty, 20, 11)
        about = about.paste(glyphs[20], 21, 21)

        bitmaps = [("background", background), ("knob_small", knob_small),
                   ("knob_large", knob_large), ("box_empty", box_empty), ("box_ticked", box_ticked)]
        bitmaps += [(f"glyph_{level:02d}", g) for level, g in enumerate(glyphs)]
        files = {}
        for name, picture in bitmaps:
            opaque_only(name, picture)
            files[name + ".bmp"] = bmp24(picture)
        files["cursor_hand.cur"] = icon_file("cursor_hand", hand, 4)
        files["window_icon.ico"] = icon_file("window_icon", window_icon, 4)
        files["app_icon.ico"] = icon_file("app_icon", about, 8)
        files["app_icon.png"] = png(about)
        pictures = [("Background", background), ("KnobSmall", knob_small),
                    ("KnobLarge", knob_large), ("BoxEmpty", box_empty),
                    ("BoxTicked", box_ticked), ("AboutImage", about), ("HandCursor", hand),
                    ("WindowIcon", window_icon)]
        files["art_pixels.cpp"] = cpp_source(pictures, glyphs).encode("ascii")
    except MapError as e:
        print(f"make_art.py: error: {e}", file=sys.stderr)
        return 1

    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        write(os.path.join(out, name), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
