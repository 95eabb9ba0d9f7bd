#!/usr/bin/env python3
"""Installation under Wine against extraction natively, in one run.

A file set of about 16 MiB (a few large files, many small ones, text-like
and incompressible bytes; the same set as extract_bench.py, plus a
Veziv_AR.exe that does nothing, for the installer to start) is packed behind
the Windows stub, then, in a clone of a prepared Wine prefix, each of these
is run and timed, several times over, interleaved:

  install  setup.exe /s /q d="C:\\Bench\\Xn"   the unattended silent installation
  idle     a Windows program that does nothing: Wine's own cost of starting
           and ending a program
  floor    write_floor.exe: the same files, folders and sizes written with
           CreateFileA, WriteFile and CloseHandle alone, the least any
           Windows program pays Wine for them
  extract  veziv-pack extract of the same installer, natively

All Wine runs go through peak_memory.exe, which starts the program with an
exact Windows command line (Wine would escape the double quotes of d="..."
taken from Unix arguments) and reports its exit status and peak working set.
Printed: the best time of each, the ratio (install - idle) / extract (goal
<= 1.5), the same against the floor, (install - idle) / (floor - idle),
which says how much of the gap is the installer's own and how much Wine's;
and the installer's peak working set; the share of it that the
payload adds (over the same installer with a one-file set, whose peak is the
window, Wine and the code) stands next to the bound installer file + member
+ unpacked set.

Nothing asserts on a time. The run fails when the installer exits with a
status other than 0, does not end, or leaves any file of the set missing or
different; the names of the missing files are printed."""

import argparse
import hashlib
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from extract_bench import MiB, make_tree  # noqa: E402

WINE_TIMEOUT = 300  # seconds for one program under Wine


class BenchFailure(Exception):
    pass


def windows_path(host):
    """Z: reaches the host root in every prefix."""
    return "Z:" + os.path.abspath(host).replace("/", "\\")


def digests(root):
    out = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return out


def remove_tree(root):
    """Installed folders may be read-only (attribute 0x11)."""
    def writable(func, path, _):
        os.chmod(path, stat.S_IRWXU)
        func(path)
    if os.path.lexists(root):
        for folder, dirs, _ in os.walk(root):
            for d in dirs:
                os.chmod(os.path.join(folder, d), stat.S_IRWXU)
        os.chmod(root, stat.S_IRWXU)
        shutil.rmtree(root, onerror=writable)


class Wine:
    def __init__(self, prefix, peak_memory):
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
        self.peak_memory = peak_memory

    def run(self, command_line):
        """Wall time, exit status and peak working set of one program."""
        env = dict(self.env, VEZIV_RUN=command_line)
        # Files, not pipes: the Wine services that the first program starts
        # inherit its handles and would hold a pipe open long after it ended.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            start = time.perf_counter()
            try:
                proc = subprocess.run(["wine", self.peak_memory], env=env, stdout=out, stderr=err,
                                      timeout=WINE_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.stop()
                raise BenchFailure(f"{command_line} did not end within {WINE_TIMEOUT} s under Wine"
                                   " (a message box or the installer window waiting for a user?)")
            wall = time.perf_counter() - start
            out.seek(0)
            err.seek(0)
            stdout, stderr = out.read(), err.read()
        m = re.search(r"exit=(\d+) peak_working_set=(\d+)", stdout)
        if proc.returncode != 0 or not m:
            raise BenchFailure(f"peak_memory.exe failed for {command_line}: {stdout.strip()}"
                               f" {stderr.strip()[-500:]}")
        return wall, int(m.group(1)), int(m.group(2))

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)


def locate(build, relative, what):
    path = os.path.join(build, relative)
    if not os.path.isfile(path):
        raise BenchFailure(f"{what} not found at {path}: build the Windows programs first with\n"
                           "  cmake --preset win32 && cmake --build --preset win32"
                           " --target setup bench_idle peak_memory write_floor")
    return path


def prepared_prefix(work, make_prefix):
    """A prefix to clone: $WINEPREFIX when it names a booted one, else a new one."""
    given = os.environ.get("WINEPREFIX", "")
    if given and os.path.isfile(os.path.join(given, "system.reg")):
        return given
    prefix = os.path.join(work, "base-prefix")
    subprocess.run([make_prefix, prefix], check=True, stdout=subprocess.DEVNULL)
    return prefix


def check_installed(expected, installed_root, command_line):
    if not os.path.isdir(installed_root):
        raise BenchFailure(f"{command_line}: the installation folder {installed_root} does not exist")
    got = digests(installed_root)
    missing = sorted(rel for rel in expected if rel not in got)
    different = sorted(rel for rel in expected if rel in got and got[rel] != expected[rel])
    if missing or different:
        shown = "\n  ".join((missing + different)[:10])
        raise BenchFailure(f"{command_line}: {len(missing)} of {len(expected)} files missing and"
                           f" {len(different)} different after the installation, for example\n  {shown}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True, help="veziv-pack of the native build")
    parser.add_argument("--win32-build", required=True, help="build folder of the win32 preset")
    parser.add_argument("--make-prefix", required=True, help="tests/wine/make-prefix")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    # The installer makes a window (hidden in silent mode): Wine needs a display.
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run") and "VEZIV_BENCH_XVFB" not in os.environ:
        os.environ["VEZIV_BENCH_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable] + sys.argv)

    work = tempfile.mkdtemp(prefix="veziv-install-bench-")
    wine = None
    try:
        stub = locate(args.win32_build, "app/setup-stub.exe", "the Windows stub")
        idle = locate(args.win32_build, "tests/bench/wine/bench_idle.exe", "the do-nothing program")
        peak = locate(args.win32_build, "tests/bench/wine/peak_memory.exe", "the launcher")
        floor = locate(args.win32_build, "tests/bench/wine/write_floor.exe", "the write floor")

        src = os.path.join(work, "src")
        size, count = make_tree(src, random.Random(2024))
        shutil.copyfile(idle, os.path.join(src, "Veziv_AR.exe"))
        count += 1
        expected = digests(src)
        manifest = os.path.join(work, "manifest.txt")
        with open(manifest, "w") as f:
            for folder, _, files in os.walk(src):
                for name in files:
                    path = os.path.join(folder, name)
                    rel = os.path.relpath(path, src).replace("/", "\\")
                    f.write(f"{os.path.getsize(path)} {rel}\n")
        installer = os.path.join(work, "setup.exe")
        subprocess.run([args.pack, "build", "--stub", stub, "--from", src, "-o", installer],
                       check=True, stdout=subprocess.DEVNULL)

        # The same installer around one small file: its peak is the window,
        # Wine and the code, so that the difference is the payload's share.
        small_src = os.path.join(work, "small")
        os.makedirs(small_src)
        shutil.copyfile(idle, os.path.join(small_src, "Veziv_AR.exe"))
        small_installer = os.path.join(work, "small-setup.exe")
        subprocess.run([args.pack, "build", "--stub", stub, "--from", small_src, "-o", small_installer],
                       check=True, stdout=subprocess.DEVNULL)

        prefix = os.path.join(work, "prefix")
        subprocess.run(["cp", "-a", prepared_prefix(work, args.make_prefix), prefix], check=True)
        wine = Wine(prefix, peak)
        # One server for every run, started before the first timing, as the
        # desktop session of a user would have it.
        subprocess.run(["wineserver", "-p"], env=wine.env, check=True)
        idle_line = f'"{windows_path(idle)}"'
        wine.run(idle_line)

        line = f'"{windows_path(small_installer)}" /s /q d="C:\\Bench\\Small"'
        _, code, small_peak = wine.run(line)
        if code != 0:
            raise BenchFailure(f"{line} exited with status {code} (0 is installed)")

        def run_into(folder, command_line):
            """Runs a program that writes into C:\\Bench\\FOLDER; its time, peak and host folder."""
            wall, code, peak_ws = wine.run(command_line.replace("TARGET", f"C:\\Bench\\{folder}"))
            if code != 0:
                raise BenchFailure(f"{command_line} exited with status {code} (0 is done)")
            return wall, peak_ws, os.path.join(prefix, "drive_c", "Bench", folder)

        times = {"install": [], "idle": [], "floor": [], "extract": []}
        install_peak = idle_peak = 0
        for run in range(args.runs):
            wall, code, peak_ws = wine.run(idle_line)
            times["idle"].append(wall)
            idle_peak = max(idle_peak, peak_ws)

            line = f'"{windows_path(installer)}" /s /q d="TARGET"'
            wall, peak_ws, installed = run_into(f"X{run}", line)
            check_installed(expected, installed, line)
            remove_tree(installed)
            times["install"].append(wall)
            install_peak = max(install_peak, peak_ws)

            line = f'"{windows_path(floor)}" "{windows_path(manifest)}" "TARGET"'
            wall, _, written = run_into(f"F{run}", line)
            missing = [rel for rel in expected if not os.path.isfile(os.path.join(written, rel))]
            if missing:
                raise BenchFailure(f"{line}: {len(missing)} files not written, for example {missing[0]}")
            remove_tree(written)
            times["floor"].append(wall)

            dst = os.path.join(work, f"native-{run}")
            os.makedirs(dst)
            start = time.perf_counter()
            subprocess.run([args.pack, "extract", installer, dst], check=True, stdout=subprocess.DEVNULL)
            times["extract"].append(time.perf_counter() - start)
            check_installed(expected, dst, "veziv-pack extract")
            remove_tree(dst)

        best = {k: min(v) for k, v in times.items()}
        installer_size = os.path.getsize(installer)
        bound = 2 * installer_size + size + MiB
        ratio = (best["install"] - best["idle"]) / best["extract"]
        over_floor = (best["install"] - best["idle"]) / max(best["floor"] - best["idle"], 1e-3)
        print(f"file set: {count} files, {size / MiB:.2f} MiB; installer {installer_size / MiB:.2f} MiB")
        for what, label in (("install", "installation under Wine"), ("idle", "do-nothing program under Wine"),
                            ("floor", "write floor under Wine"),
                            ("extract", "veziv-pack extract, native")):
            print(f"{label + ':':32} best {best[what] * 1000:6.0f} ms of {args.runs}"
                  f" ({', '.join(f'{t * 1000:.0f}' for t in times[what])})")
        print(f"(install - Wine start-up) / native extract: {ratio:.2f} (goal <= 1.5)")
        print(f"(install - Wine start-up) / (write floor - Wine start-up): {over_floor:.2f};"
              f" the floor alone, (floor - Wine start-up) / native extract:"
              f" {(best['floor'] - best['idle']) / best['extract']:.2f}")
        share = install_peak - small_peak
        print(f"installer peak working set: {install_peak / MiB:.1f} MiB; with a one-file set"
              f" {small_peak / MiB:.1f} MiB; do-nothing program {idle_peak / MiB:.1f} MiB")
        print(f"the payload's share (16 MiB set - one-file set): {share / MiB:.1f} MiB; bound installer"
              f" + member + set (2 x installer + set + 1 MiB): {bound / MiB:.1f} MiB;"
              f" {'within' if share <= bound else 'OVER'}")
    except BenchFailure as failure:
        print(f"install_bench: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if wine is not None:
            wine.stop()
        remove_tree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
