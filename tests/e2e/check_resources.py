#!/usr/bin/env python3
"""Reads the installer's resources back from a built program and checks them.

  check_resources.py --sources DIR --pe setup-stub.exe [--version X.Y]
      the PE resources of the Windows stub, read with pefile: texts, sound,
      icons, manifest and the version resource (file and product version X.Y,
      the number 'veziv-pack --version' prints)
  check_resources.py --sources DIR --dump DUMPER
      the table compiled into the native build; DUMPER writes each entry to
      a folder as TYPE_NUMBER.bin

DIR is the resources/ folder of the source tree: the unpacked texts must
equal its UTF-8 sources converted to their code pages with CR LF line ends,
and the sound must be its welcome.wav. Everything else is checked against
the format the installer's reader expects, independently of the packer.
Prints every failure; exits 1 if there was one.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

TEXTS = {  # number: (source, code page)
    101: ("texts/ui_ru.txt", "cp1251"),
    102: ("texts/ui_en.txt", "ascii"),
    103: ("texts/ui_de.txt", "cp1252"),
    201: ("texts/licence_ru.txt", "cp1251"),
    202: ("texts/licence_en.txt", "ascii"),
    203: ("texts/licence_de.txt", "cp1252"),
}
# A few interface lines as the installer must show them, independent of the
# source files (number, entry, text).
ANCHORS = [
    (101, 3, "Установить"),
    (101, 14, "Установка успешно завершена!"),
    (102, 0, "Installation of program:"),
    (102, 13, "Zodaz programm after installation"),
    (103, 10, "Exil in Zodaz des Menüs"),
    (103, 3, "Aufstellung"),
]
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def expected_text(sources, number):
    path, codec = TEXTS[number]
    with open(os.path.join(sources, path), encoding="utf-8") as f:
        return f.read().replace("\n", "\r\n").encode(codec)


def unpack_member(member):
    """The bytes of one gzip member that must end exactly at its trailer."""
    flags = member[3]
    pos = 10
    if flags & 0x08:
        pos = member.index(b"\0", pos) + 1
    inflater = zlib.decompressobj(-15)
    data = inflater.decompress(member[pos:])
    if not inflater.eof or len(inflater.unused_data) != 8:
        raise ValueError("the deflate stream does not end 8 bytes before the member's end")
    crc, size = struct.unpack("<II", inflater.unused_data)
    if crc != zlib.crc32(data) or size != len(data):
        raise ValueError("CRC-32 or length in the trailer does not match")
    return data


def check_text(name, number, resource, sources):
    check(len(resource) % 4 == 0, f"{name}: size {len(resource)} is not a multiple of 4")
    cut = resource.find(b"\x1e" * 4, 12)
    if not check(cut > 0, f"{name}: no run of four 0x1E bytes after index 12"):
        return
    check(len(resource) - cut - 4 <= 3 and not any(resource[cut + 4:]),
          f"{name}: after the 0x1E run come {resource[cut + 4:]!r}, not 0 to 3 zero bytes")
    member = resource[:cut]
    check(member[:4] == b"\x1f\x8b\x08\x08", f"{name}: header {member[:4].hex()}, "
          "expected a deflate member with a file name (FLG 0x08)")
    check(member[4:8] == b"\0\0\0\0", f"{name}: MTIME is not 0")
    try:
        data = unpack_member(member)
    except (ValueError, zlib.error) as e:
        check(False, f"{name}: does not unpack: {e}")
        return
    check(data == expected_text(sources, number),
          f"{name}: unpacked bytes differ from {TEXTS[number][0]} in {TEXTS[number][1]}")
    check(b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n")
          and data.count(b"\r") == data.count(b"\r\n"), f"{name}: line ends are not all CR LF")
    non_ascii = {b for b in data if b >= 0x80}
    if number % 100 == 2:
        check(not non_ascii, f"{name}: English text is not ASCII")
    elif number % 100 == 3:
        check(non_ascii <= {0xFC}, f"{name}: German text has bytes {sorted(non_ascii)} besides ü")
    else:
        check(re.search("[а-яА-Я]", data.decode("cp1251")) is not None,
              f"{name}: Russian text has no Cyrillic letter in Windows-1251")
    if number < 200:
        lines = data.split(b"\r\n")
        check(len(lines) == 16 and lines[-1] == b"" and all(lines[:15]),
              f"{name}: {len(lines)} entries when split at CR LF, expected 15 lines and an "
              "empty 16th")
        for anchor_number, entry, text in ANCHORS:
            if anchor_number == number and entry < len(lines):
                codec = TEXTS[number][1]
                check(lines[entry] == text.encode(codec),
                      f"{name}: entry {entry} is {lines[entry].decode(codec)!r}, expected {text!r}")
    else:
        check(2544 <= len(data) <= 2846, f"{name}: licence of {len(data)} bytes, "
              "expected 2,544 to 2,846")
        lines = data.split(b"\r\n")
        check(45 <= len(lines) - 1 <= 65, f"{name}: {len(lines) - 1} lines, expected about 55")
        clauses = [line for line in lines if re.match(rb"\d+\.\d+\. ", line)]
        check(len(clauses) >= 5, f"{name}: only {len(clauses)} numbered clauses")


def check_wave(resource, sources):
    name = "WAVE 1"
    if not check(len(resource) == 59300, f"{name}: {len(resource)} bytes, expected 59,300"):
        return
    check(resource[59298:] == b"\0\0", f"{name}: does not end with two zero bytes")
    riff, riff_size, wave = struct.unpack_from("<4sI4s", resource)
    check(riff == b"RIFF" and wave == b"WAVE" and riff_size + 8 == 59298,
          f"{name}: not a RIFF WAVE file of 59,298 bytes")
    chunks = {}
    pos = 12
    while pos + 8 <= 59298:
        tag, size = struct.unpack_from("<4sI", resource, pos)
        chunks[tag] = resource[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    check(pos == 59298, f"{name}: chunks end at {pos}, not at the file's end")
    fmt = chunks.get(b"fmt ", b"")
    if check(len(fmt) >= 16, f"{name}: no format chunk"):
        tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", fmt)
        check((tag, channels, rate, byte_rate, align, bits) == (1, 1, 8000, 8000, 1, 8),
              f"{name}: format {tag, channels, rate, byte_rate, align, bits}, expected "
              "PCM, 1 channel, 8000 Hz, 8 bits")
    check(len(chunks.get(b"data", b"")) == 59240, f"{name}: data chunk is not 59,240 bytes")
    with open(os.path.join(sources, "sound/welcome.wav"), "rb") as f:
        check(resource[:59298] == f.read(), f"{name}: differs from sound/welcome.wav")


def check_custom_and_wave(found, sources):
    custom = {number for kind, number in found if kind == "CUSTOM"}
    waves = {number for kind, number in found if kind == "WAVE"}
    check(custom == set(TEXTS), f"CUSTOM resources {sorted(custom)}, expected {sorted(TEXTS)}")
    check(waves == {1}, f"WAVE resources {sorted(waves)}, expected [1]")
    for number in sorted(custom & set(TEXTS)):
        check_text(f"CUSTOM {number}", number, found[("CUSTOM", number)], sources)
    if ("WAVE", 1) in found:
        check_wave(found[("WAVE", 1)], sources)


def read_pe(path):
    import pefile  # Debian python3-pefile

    pe = pefile.PE(path)
    check(pe.FILE_HEADER.Machine == 0x14C, f"{path}: not an i386 image")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, f"{path}: not a GUI program")
    found = {}
    if not check(hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"), f"{path}: no resources"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        kind_key = str(kind.name) if kind.name is not None else kind.id
        for entry in kind.directory.entries:
            number = str(entry.name) if entry.name is not None else entry.id
            for language in entry.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                check((kind_key, number) not in found, f"{kind_key} {number}: more than once")
                found[(kind_key, number)] = pe.get_data(rva, size)
    return found


def check_icon_group(found, number, sizes):
    name = f"icon group {number}"
    group = found.get((RT_GROUP_ICON, number))
    if not check(group is not None, f"{name}: missing"):
        return
    _, kind, count = struct.unpack_from("<HHH", group)
    seen = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * i)
        seen.append((width or 256, height or 256, bits))
        image = found.get((RT_ICON, icon_id))
        if not check(image is not None and len(image) == size, f"{name}: image {icon_id} missing"):
            continue
        header_size, w, h, _, image_bits = struct.unpack_from("<IiiHH", image)
        check((header_size, w, h, image_bits) == (40, width, 2 * height, 4),
              f"{name}: image {icon_id} is not a {width} x {height} 4-bit bitmap")
        check(colours == 16, f"{name}: image {icon_id} has {colours} colours in the directory")
    check(kind == 1 and sorted(seen) == sorted((s, s, 4) for s in sizes),
          f"{name}: images {seen}, expected {sizes} at 4 bits per pixel")


def check_pe(path, sources):
    found = read_pe(path)
    check_custom_and_wave({k: v for k, v in found.items() if k[0] in ("CUSTOM", "WAVE")}, sources)
    check_icon_group(found, 1, [16, 32])
    check_icon_group(found, 2, [110])
    manifests = [k for k in found if k[0] == RT_MANIFEST]
    check(manifests == [(RT_MANIFEST, 1)], f"manifests {manifests}, expected one, number 1")
    manifest = found.get((RT_MANIFEST, 1), b"").decode("utf-8", "replace")
    check(re.search(r'requestedExecutionLevel\s+level="requireAdministrator"', manifest),
          "manifest does not ask for administrator rights")
    check(re.search(r'name="Microsoft.Windows.Common-Controls"\s+version="6\.0\.0\.0"',
                    manifest), "manifest does not ask for common controls 6")


VERSION_TEXTS = {
    "CompanyName": "Veziv",
    "FileDescription": "Veziv AR Setup",
    "ProductName": "Veziv_AR",
    "OriginalFilename": "setup.exe",
}


def check_version(path, version):
    """The version resource as Explorer's properties read it: the fixed part's
    four numbers and the U.S. English (0409, UTF-16) string table."""
    import pefile

    pe = pefile.PE(path)
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not check(fixed, f"{path}: no version resource"):
        return
    numbers = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))
    ms, ls = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    for what in ("FileVersion", "ProductVersion"):
        got = (getattr(fixed[0], what + "MS"), getattr(fixed[0], what + "LS"))
        check(got == (ms, ls), f"fixed {what} {got}, expected {numbers}")
    check(fixed[0].FileType == 1, "the version resource does not call the file a program")
    tables = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID] = {k.decode(): v.decode() for k, v in table.entries.items()}
    strings = tables.get(b"040904B0") or tables.get(b"040904b0")
    if not check(strings is not None, f"no U.S. English string table: {list(tables)}"):
        return
    expected = dict(VERSION_TEXTS, FileVersion=version, ProductVersion=version)
    for key, value in expected.items():
        check(strings.get(key) == value, f"version text {key}: {strings.get(key)!r}, expected {value!r}")
    check(re.match(r"Copyright \(C\) \d{4} Veziv$", strings.get("LegalCopyright", "")),
          f"no copyright line: {strings.get('LegalCopyright')!r}")


def check_dump(dumper, sources):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([dumper, folder], check=True)
        found = {}
        for name in os.listdir(folder):
            kind, number = os.path.splitext(name)[0].rsplit("_", 1)
            with open(os.path.join(folder, name), "rb") as f:
                found[(kind, int(number))] = f.read()
    check_custom_and_wave(found, sources)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sources", required=True)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--pe")
    group.add_argument("--dump")
    parser.add_argument("--version", help="the version the stub's version resource names")
    args = parser.parse_args()
    if args.pe:
        check_pe(args.pe, args.sources)
        if args.version:
            check_version(args.pe, args.version)
    else:
        check_dump(args.dump, args.sources)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("resources OK")


if __name__ == "__main__":
    main()
