#!/usr/bin/env python3
"""Writes the committed seed corpus of the fuzz targets: tests/fuzz/seeds/TARGET/.

Usage: make_seeds.py   (rewrites the seeds beside this script, except those
of desktop_settings_fuzz, which capture_desktop_settings.py reads from a real
X server)

Each settings seed is a small settings file of one troublesome shape, followed
by the few bytes that the target reads from the end of its input: for
profile_text_fuzz the section, key and value to write and the read buffer's
size, for settings_load_fuzz the mixer's range and state and a number. The
5 MB shape is made at run time by large_inputs.py instead. Each
device_name_fuzz seed is an output's name as a device or driver gives it,
followed by the tip's volume, its mute state and the row's width. Each
login_entry_fuzz seed is a program's path (without its first '/', ended by a
backslash and another character) and an autostart entry as a desktop's
settings or the widget write it.
"""

import os
import random
import struct

FILES = {
    "empty": b"",
    "first_exit": b"[Data]\r\nVOLMUTE_E=OFF\r\nACTIVE_W=OFF\r\nBARSIZE=Large\r\nX=7440\r\nY=5520\r\n",
    "volstart": b"[Other]\r\nkeep=this\r\n\r\n[Data]\r\nX=150\r\nY=300\r\nBARSIZE=Small\r\n"
                b"VOLSTART=ON\r\nVOLLEVEL=07\r\nVOLMUTE=ON\r\nVOLMUTE_E=ON\r\nACTIVE_W=ON\r\n"
                b"Extra=1\r\n",
    "junk": bytes(random.Random(7).randrange(256) for _ in range(96)),
    "long_value": b"[Data]\r\nX=" + b"7" * 600 + b"\r\nY=" + b"ab" * 300 +
                  b"\r\n[Other]\r\nkeep=this\r\n",
    "mixed_line_ends": b"[Data]\nX=150\r\nY=300\rBARSIZE=Small\n\r\n[Other]\r\nkeep=this",
    "bom": b"\xef\xbb\xbf[Data]\r\nX=300\r\nY=450\r\n[Other]\r\nkeep=this\r\n",
    "duplicates": b"[Data]\nX=150\nX=9000\n[Other]\nkeep=this\n[data]\nY=300\n[ Data ]\n"
                  b"VOLSTART=ON\n[Other]\nkeep=that\n",
    "absurd_numbers": b"[Data]\r\nX=1e40\r\nY=-99999999\r\nVOLSTART=ON\r\nVOLLEVEL=0x10\r\n"
                      b"BARSIZE=large\r\nExtra=1\r\n",
    "levels": b"[Data]\nX= 150 \nY=abc\nVOLSTART=ON\nVOLLEVEL=-3\nVOLMUTE=on\n",
    "fractions": b"[Data]\nX=.5e3\nY=+12.75\nVOLSTART=ON\nVOLLEVEL=7.5\nVOLMUTE=ON\n",
    "past_the_ends": b"[Data]\r\nX=480015\r\nY=-480015\r\nVOLSTART=ON\r\nVOLLEVEL=21\r\n",
    "odd_lines": b"; comment\r\n[Data\r\nX\r\n  [Data]  \r\n\tY\t=\t\"300\"\t\r\n"
                 b"BARSIZE='Large'\r\nVOL\x00START=ON\r\n=value\r\n[]\r\n\x1a",
}

# Indexes into the tables of profile_text_fuzz.cpp: (section, key, value).
NAMES = ["Data", "Other", "data", " Data ", "X", "Y", "VOLLEVEL", "VOLSTART", "keep", "Extra",
         "a=b", "[x]", "", "k"]
VALUES = ["150", "-99999999", "ON", "Large", "", " 7 ", "\"quoted\"", "1e40", "a=b", "x\ry"]
WRITES = [("Data", "X", "150"), ("Data", "VOLLEVEL", "-99999999"), ("Other", "keep", "ON"),
          ("data", "Extra", ""), (" Data ", "Y", " 7 "), ("Data", "VOLSTART", "\"quoted\""),
          ("Other", "k", "1e40"), ("Data", "a=b", "a=b"), ("Data", "X", "x\ry")]

# settings_load_fuzz: indexes of its minimum and maximum tables, volume, muted.
MIXERS = [(0, 0, 32768, False), (0, 1, 35, True), (0, 2, 255, False), (2, 5, 0, False),
          (1, 4, 0, True)]
NUMBERS = [150.0, -0.0, 3.4e38, 1e-45, float("nan"), 7.5]


def text_trailer(index):
    section, key, value = WRITES[index % len(WRITES)]
    buffer = [511, 0, 1, 8][index % 4]
    # The target takes section, key, value, buffer size from the end backwards.
    return (struct.pack("<H", buffer) + bytes([VALUES.index(value), NAMES.index(key),
                                               NAMES.index(section)]))


def load_trailer(index):
    low, high, volume, muted = MIXERS[index % len(MIXERS)]
    number = NUMBERS[index % len(NUMBERS)]
    # The target takes minimum, maximum, volume, mute, number from the end backwards.
    return (struct.pack("<f", number) + bytes([1 if muted else 0]) + struct.pack("<i", volume) +
            bytes([high, low]))


# Names as sound servers and endpoints report them: cards, HDMI and USB
# devices, and Bluetooth devices, which name themselves (up to 248 bytes, which
# a device may fill by cutting a character in two).
DEVICE_NAMES = {
    "analog": "Built-in Audio Analog Stereo",
    "hdmi": "GP104 High Definition Audio Controller Digital Stereo (HDMI 3)",
    "hdmi_intel": "HDA Intel PCH HDMI / DisplayPort 1 Output",
    "windows_speakers": "Speakers (Realtek(R) Audio)",
    "usb": "Scarlett 2i2 USB Analog Surround 4.0",
    "usb_headset": "Logitech G Pro X Gaming Headset Analog Stereo",
    "bluetooth": "WH-1000XM4",
    "bluetooth_handsfree": "Headset (Bose QC35 II Hands-Free AG Audio)",
    "tv": "LG TV SSCR2 (NVIDIA High Definition Audio)",
    "japanese": "スピーカー (Realtek High Definition Audio)",
    "japanese_hdmi": "デジタル オーディオ (HDMI) (インテル(R) ディスプレイ用オーディオ)",
    "japanese_half_width": "ﾍｯﾄﾞﾎﾝ (USB ｵｰﾃﾞｨｵ)",
    "cyrillic": "Динамики (Realtek High Definition Audio)",
    "cyrillic_bluetooth": "Наушники Сергея",
    "arabic": "مكبرات الصوت (Realtek High Definition Audio)",
    "hebrew": "רמקולים (Realtek High Definition Audio)",
    "hebrew_with_latin": "האוזניות של Dana (AirPods Pro)",
    "korean": "스피커 (Realtek High Definition Audio)",
    "hindi": "स्पीकर (ब्लूटूथ)",
    "emoji": "🎧 Dana's AirPods",
    "emoji_family": "👩‍👩‍👧 Family Room",
    "emoji_skin_tone": "👍🏽👍🏽👍🏽 Party Speaker",
    "emoji_keycap": "Speaker 1️⃣",
    "flags": "🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵",
    "combining": "Zoe\u0308's Cafe\u0301 Speaker",
    "combining_stacked": "Z\u0351\u036b\u0343a\u0352\u0349l\u0310g\u036co\u0344",
    "kana_voicing": "か\u3099き\u3099く\u3099",
    "markup": "A&B Sound @C /x/_y &&",
    "direction_override": "Speaker\u202ethgir\u202c (\u2067isolate\u2069)",
    "controls": "Line one\nLine two\tTab\r\x1b[31m\x85\x9b",
    "wide_long": "会議室のスピーカーフォン・ワイヤレス・ブルートゥース接続・第二会議室用",
}
# Bytes no UTF-8 name holds: a Bluetooth name cut in a character, stray bytes,
# an overlong form, a surrogate.
DEVICE_BYTES = {
    "cut_at_248": ("ス" * 83).encode()[:248],
    "stray_bytes": b"Speaker \xff\xfe \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 end",
    "latin1": "Haut-parleur intégré".encode("latin-1"),
}


# Autostart entries as the desktops' startup settings write them, and the
# widget's own; each with the path of the program the target asks about.
OWN_ENTRY = ("[Desktop Entry]\nType=Application\nName=Sorami\n"
             "Comment=Show and set the master volume in a small always-on-top window\n"
             "Comment[ja]=常に手前に出る小さなウィンドウでマスター音量を表示・調節します\n"
             "Icon=sorami\nExec=\"{exec}\"\nTryExec={path}\nTerminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
LOGIN_ENTRIES = {
    "own": ("/usr/bin/sorami", OWN_ENTRY.format(exec="/usr/bin/sorami", path="/usr/bin/sorami")),
    "own_spaces_and_kana": ("/home/a b/ソラミ/sorami",
                            OWN_ENTRY.format(exec="/home/a b/ソラミ/sorami",
                                             path="/home/a b/ソラミ/sorami")),
    "own_other_copy": ("/opt/sorami/sorami",
                       OWN_ENTRY.format(exec="/usr/bin/sorami", path="/usr/bin/sorami")),
    "gnome_startup_applications": (
        "/usr/bin/sorami",
        "[Desktop Entry]\nType=Application\nExec=/usr/bin/sorami\nHidden=false\nNoDisplay=false\n"
        "X-GNOME-Autostart-enabled=true\nName[en_US]=Sorami\nName=Sorami\nComment[en_US]=\n"
        "Comment=\n"),
    "gnome_turned_off": (
        "/usr/bin/sorami",
        "[Desktop Entry]\nType=Application\nExec=/usr/bin/sorami\nHidden=false\nNoDisplay=false\n"
        "X-GNOME-Autostart-enabled=false\nName=Sorami\n"),
    "kde_autostart": (
        "/opt/sorami/sorami",
        "[Desktop Entry]\nComment[ja]=マスター音量\nExec=/opt/sorami/sorami\nIcon=sorami\n"
        "Name=Sorami\nPath=\nStartupNotify=true\nTerminal=false\nTerminalOptions=\n"
        "Type=Application\nX-KDE-SubstituteUID=false\nX-KDE-Username=\n"),
    "kde_quoted_with_arguments": (
        "/home/user/Sound Tools/sorami",
        "[Desktop Entry]\nExec=\"/home/user/Sound Tools/sorami\" %U\nName=Sorami\n"
        "Type=Application\n\n[Desktop Action mute]\nExec=/usr/bin/other --mute\nName=Mute\n"),
    "xfce_session": (
        "/usr/local/bin/sorami",
        "[Desktop Entry]\nEncoding=UTF-8\nVersion=0.9.4\nType=Application\nName=Sorami\n"
        "Comment=\nExec=/usr/local/bin/sorami\nOnlyShowIn=XFCE;\nRunHook=0\n"
        "StartupNotify=false\nTerminal=false\nHidden=false\n"),
    "xfce_hidden": (
        "/usr/local/bin/sorami",
        "[Desktop Entry]\nEncoding=UTF-8\nVersion=0.9.4\nType=Application\nName=Sorami\n"
        "Exec=/usr/local/bin/sorami\nOnlyShowIn=XFCE;\nHidden=true\n"),
    "lxqt": ("/usr/bin/sorami",
             "[Desktop Entry]\nExec=/usr/bin/sorami\nName=sorami\nOnlyShowIn=LXQt;\n"
             "Type=Application\nVersion=1.0\n"),
    "user_hides_system_entry": ("/usr/bin/sorami",
                                "[Desktop Entry]\nType=Application\nName=Sorami\nExec=sorami\n"
                                "Hidden=true\n"),
    "edited_crlf_comments": ("/usr/bin/sorami",
                             "# started by hand\r\n[Desktop Entry]\r\n  Exec = /usr/bin/sorami  \r\n"
                             "\r\nType=Application\r\n"),
    "exec_twice": ("/usr/bin/sorami",
                   "[Desktop Entry]\nExec=/usr/bin/sorami\nExec=/usr/bin/other\n"),
    "quote_glued": ("/usr/bin/sorami", "[Desktop Entry]\nExec=\"/usr/bin/sorami\"x\n"),
    "escape_undefined": ("/usr/bin/$x", "[Desktop Entry]\nExec=\"/usr/bin/\\$x\"\n"),
    "hidden_as_number": ("/usr/bin/sorami", "[Desktop Entry]\nExec=/usr/bin/sorami\nHidden=1\n"),
    "key_before_group": ("/usr/bin/sorami", "Exec=/usr/bin/other\n[Desktop Entry]\nExec=/usr/bin/sorami\n"),
    "percent": ("/x/100%/sorami",
                OWN_ENTRY.format(exec="/x/100%%/sorami", path="/x/100%/sorami")),
}


def device_trailer(index):
    percent = [47, 0, 100, 153, -1, 2147483647][index % 6]
    columns = [40, 48, 6, 1, 0, 64][index % 6]
    # The target takes the width, the mute state, then the volume from the end backwards.
    return (struct.pack("<I", (percent + 2**31) % 2**32) + bytes([index % 2, columns]))


def write_seeds(target, seeds):
    here = os.path.dirname(os.path.abspath(__file__))
    directory = os.path.join(here, "seeds", target)
    os.makedirs(directory, exist_ok=True)
    for old in os.listdir(directory):
        os.remove(os.path.join(directory, old))
    for name, body in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(body)


def main():
    for target, trailer in (("profile_text_fuzz", text_trailer),
                            ("settings_load_fuzz", load_trailer)):
        write_seeds(target, {name: body + trailer(index)
                             for index, (name, body) in enumerate(FILES.items())})
    names = {key: value.encode() for key, value in DEVICE_NAMES.items()} | DEVICE_BYTES
    write_seeds("device_name_fuzz", {name: body + device_trailer(index)
                                     for index, (name, body) in enumerate(names.items())})
    write_seeds("login_entry_fuzz", {
        name: path[1:].replace("\\", "\\\\").encode() + b"\\\n" + entry.encode()
        for name, (path, entry) in LOGIN_ENTRIES.items()})
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
