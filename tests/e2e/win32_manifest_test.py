#!/usr/bin/env python3
"""The application manifest inside sorami.exe, read back from the executable.

Usage: win32_manifest_test.py PATH_TO_SORAMI_EXE PROJECT_VERSION

Finds resource type 24 (manifest), id 1, in the PE file's resource directory
and checks what the system reads from it: the supported systems, no elevation,
per-monitor DPI awareness (V2, the first version's on Windows 10 1607, system
awareness for older systems), no dependency on common controls 6 (the menu and
the OK button keep the classic look), and the program's identity at the
project's version. Python 3 standard library only.
"""

import struct
import sys
import xml.etree.ElementTree as ET

import e2e_env

RT_MANIFEST = 24
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10",
}
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


class Failure(Exception):
    pass


def resource(data, type_id, name_id):
    """The bytes of one resource, its first language, or None."""
    if data[:2] != b"MZ":
        raise Failure("not an executable: no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise Failure("not a PE executable")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)  # PE32 or PE32+
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, _, raw = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            if address <= rva < address + size:
                return rva - address + raw
        raise Failure(f"no section holds address {rva:#x}")

    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + i * 8)
            yield name, target

    def find(directory, wanted):
        for name, target in entries(directory):
            if not name & 0x80000000 and (wanted is None or name == wanted):
                return target
        return None

    level = find(0, type_id)
    if level is None or not level & 0x80000000:
        return None
    level = find(level & 0x7FFFFFFF, name_id)
    if level is None or not level & 0x80000000:
        return None
    leaf = find(level & 0x7FFFFFFF, None)  # any language
    if leaf is None or leaf & 0x80000000:
        return None
    rva, size = struct.unpack_from("<II", data, base + leaf)
    start = offset(rva)
    return data[start:start + size]


def check(manifest, version):
    root = ET.fromstring(manifest)
    if root.tag != f"{{{ASM_V1}}}assembly":
        raise Failure(f"the root element is {root.tag}, not an assembly")
    identity = root.find(f"{{{ASM_V1}}}assemblyIdentity")
    seen = identity.get("version") if identity is not None else None
    if seen != f"{version}.0":
        raise Failure(f"expected the assembly version {version}.0, seen {seen}")

    levels = [(e.get("level"), e.get("uiAccess"))
              for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    if levels != [("asInvoker", "false")]:
        raise Failure(f"expected one requestedExecutionLevel asInvoker without uiAccess, "
                      f"seen {levels}")

    systems = [e.get("Id") for e in root.iter(f"{{{COMPATIBILITY}}}supportedOS")]
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in systems]
    if missing or len(systems) != len(SUPPORTED_OS):
        raise Failure(f"supportedOS: missing {missing}, seen {systems}")

    dpi = [(e.text or "").strip() for e in root.iter(f"{{{WINDOWS_SETTINGS}}}dpiAware")]
    if dpi != ["true"]:
        raise Failure(f"expected one dpiAware 'true' (system-aware before Windows 10), seen {dpi}")
    # From Windows 10 1607 on dpiAware is ignored once dpiAwareness is there, and
    # the first mode of its list that the system knows is taken: 1607 knows
    # PerMonitor but not PerMonitorV2 (1703), so a list without it leaves 1607
    # unaware.
    lists = [(e.text or "") for e in root.iter(f"{{{WINDOWS_SETTINGS_2016}}}dpiAwareness")]
    if len(lists) != 1:
        raise Failure(f"expected one dpiAwareness, seen {lists}")
    modes = [mode.strip().lower() for mode in lists[0].split(",")]
    if modes != ["permonitorv2", "permonitor"]:
        raise Failure(f"expected dpiAwareness 'PerMonitorV2, PerMonitor' (Windows 10 1703, then "
                      f"1607), seen {lists[0]!r}")

    for identity in root.iter(f"{{{ASM_V1}}}assemblyIdentity"):
        if "Common-Controls" in (identity.get("name") or ""):
            raise Failure(f"depends on {identity.get('name')}: the controls would lose "
                          "the classic look")
    if list(root.iter(f"{{{ASM_V1}}}dependency")):
        raise Failure("the manifest has a dependency; none is wanted")


def run(exe, manifest_source):
    with open(exe, "rb") as f:
        data = f.read()
    manifest = resource(data, RT_MANIFEST, 1)
    if manifest is None:
        raise Failure("no manifest resource (type 24, id 1)")
    check(manifest, manifest_source)


def main():
    return e2e_env.main(__doc__, run, more=1, failures=(Failure, ET.ParseError, struct.error))


if __name__ == "__main__":
    sys.exit(main())
