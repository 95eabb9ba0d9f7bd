#!/usr/bin/env python3
"""Both back ends' shortcut files, read back by two independent readers.

The same samples (tests/e2e/shortcut_samples.cpp) are written twice into
the Wine prefix: by the native build, through our own writer of the shell
link file format, and by the Windows build under Wine, through the system's
shell link object. Every file is then read

  - under Wine through IShellLinkA and IPersistFile::Load (lnk-reader.exe),
  - natively by lnkinfo (Debian's liblnk-utils), except for the show
    command, which lnkinfo misreports and is read from the header instead,

and each must say what the sample's line says; the two back ends' files
must read back alike. Run it in the locale whose code page is meant (Wine
takes it from LC_ALL), with $WINEPREFIX naming a prepared prefix.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

FIELDS = ["name", "target", "workdir", "arguments", "description", "icon", "index", "show"]
SHOW_COMMAND_OFFSET = 0x3C


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}):\n"
                 f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8").replace("\r\n", "\n")


def samples(output):
    lines = [line for line in output.split("\n") if line]
    return {line.split("\t")[0]: dict(zip(FIELDS, line.split("\t"))) for line in lines}


def reader_records(output):
    records = []
    for line in output.split("\n"):
        key, _, value = line.partition("=")
        if key == "file":
            records.append({})
        if line and records:
            records[-1][key] = value
    return records


def lnkinfo(path, code_page):
    output = run(["lnkinfo", "-c", f"windows-{code_page}", str(path)])
    fields, in_link_information = {}, False
    for line in output.split("\n"):
        if line == "Link information:":
            in_link_information = True
        elif line and not line.startswith("\t"):
            in_link_information = False
        elif in_link_information and ": " in line:
            key, _, value = line.partition(": ")
            fields.setdefault(key.strip(), value)
    return fields


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--native", required=True, help="shortcut-samples of the native build")
    parser.add_argument("--windows", required=True, help="shortcut-samples.exe")
    parser.add_argument("--reader", required=True, help="lnk-reader.exe")
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--code-page", required=True, type=int)
    args = parser.parse_args()

    if not os.path.exists(args.native):
        sys.exit(f"{args.native} is missing: build the native preset first "
                 "(bash scripts/test builds it before the Windows one)")
    prefix = os.environ.get("WINEPREFIX")
    if not prefix or not os.path.exists(os.path.join(prefix, "system.reg")):
        sys.exit("WINEPREFIX must name a prepared prefix (tests/wine/make-prefix)")

    drive_c = Path(prefix) / "drive_c"
    work = Path(tempfile.mkdtemp(prefix="shortcuts-", dir=drive_c))
    try:
        folders = {"posix": work / "posix", "win32": work / "win32"}
        windows_path = {side: "C:\\" + str(path.relative_to(drive_c)).replace("/", "\\")
                        for side, path in folders.items()}
        expected = {
            "posix": samples(run([args.native, windows_path["posix"]])),
            "win32": samples(run([args.wine_run, args.windows, windows_path["win32"]])),
        }
        failures, notes = [], []
        # Each build expects its texts as its own code page conversion gives
        # them back. Where the two conversions differ (Windows maps some
        # letters a code page lacks to a near one, "ü" to "u" in 1251, where
        # ours gives "?"), the builds' files cannot read alike; say so.
        alike = []
        for name in expected["posix"]:
            a = {k: v.replace(windows_path["posix"], "FOLDER")
                 for k, v in expected["posix"][name].items()}
            b = {k: v.replace(windows_path["win32"], "FOLDER")
                 for k, v in expected["win32"].get(name, {}).items()}
            if a == b:
                alike.append(name)
            else:
                notes.append(f"{name}: the code pages convert differently: posix {a}, win32 {b}")

        files = [f"{windows_path[side]}\\{name}" for side in folders for name in expected[side]]
        read = run([args.wine_run, args.reader] + files)
        # The reader prints one record per file, in the order given.
        records = iter(reader_records(read))
        blocks = {side: {name: next(records, {}) for name in expected[side]} for side in folders}

        for side in folders:
            for name, want in expected[side].items():
                where = f"{side} {name}"
                got = blocks[side][name]
                if got.get("load") != "ok":
                    failures.append(f"{where}: IShellLinkA cannot load it: {got}")
                    continue
                checks = {
                    "path": want["target"],
                    "workdir": want["workdir"],
                    "arguments": want["arguments"],
                    "description": want["description"],
                    "icon": f"{want['icon']},{want['index']}",
                    # Not the show command: Wine 8's Load leaves it at 1 even
                    # for a file Wine stored with 7 itself; the header is
                    # read below instead.
                }
                # Our own ID list must name the target as well. (The shell
                # link object builds its list from the path it was given,
                # where Wine takes a '?' for a wildcard and may match some
                # other folder: not a property of the file format.)
                if side == "posix":
                    checks["idlist"] = want["target"]
                for key, value in checks.items():
                    if got.get(key) != value:
                        failures.append(f"{where}: IShellLinkA {key} is {got.get(key)!r}, "
                                        f"not {value!r}")

                info = lnkinfo(folders[side] / name, args.code_page)
                lnk_checks = {
                    "Local path": want["target"],
                    "Working directory": want["workdir"],
                    "Command line arguments": want["arguments"],
                    "Description": want["description"],
                    "Icon location": want["icon"],
                    "Icon index": want["index"],
                }
                for key, value in lnk_checks.items():
                    # An empty string may be stored empty or left out.
                    if info.get(key, "") != value:
                        failures.append(f"{where}: lnkinfo {key} is {info.get(key)!r}, "
                                        f"not {value!r}")
                header = (folders[side] / name).read_bytes()[:0x4C]
                show = struct.unpack_from("<i", header, SHOW_COMMAND_OFFSET)[0]
                if str(show) != want["show"]:
                    failures.append(f"{where}: header show command is {show}, not {want['show']}")

        # What the two back ends wrote reads back alike.
        for name in alike:
            a, b = ({k: v.replace(windows_path[side], "FOLDER")
                     for k, v in blocks[side].get(name, {}).items() if k not in ("file", "idlist")}
                    for side in ("posix", "win32"))
            if a != b:
                failures.append(f"{name} reads back differently:\n  posix {a}\n  win32 {b}")

        count = sum(len(e) for e in expected.values())
        for note in notes:
            print(note)
        if failures:
            print("\n".join(failures))
            print(f"{len(failures)} failures in {count} files")
            return 1
        print(f"{count} shortcut files read back as written (code page {args.code_page}); "
              f"{len(alike)} of {len(expected['posix'])} samples alike in both builds")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
