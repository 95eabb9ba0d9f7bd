#!/usr/bin/env python3
"""Whole process: `veziv-pack unpack-member FILE` against min_unpack, the
least a program can do to unpack the same member with libdeflate (one read
at the known size, one call, one write), on the four corpora of codec_bench.

Each run starts a fresh process with its output going to /dev/null; runs of
the two alternate. Prints the best wall time and the best processor time
(user + system of the child, which load from other processes disturbs far
less) and their ratios min_unpack / veziv-pack: above 1.00 veziv-pack is
faster. Checks that both produce the original bytes; asserts on no time."""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

CORPORA = ["text", "executables", "incompressible", "repetitive"]


def timed(cmd):
    """Wall and processor seconds of one run of cmd, output discarded."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}: {proc.stderr.read().decode().strip()}")
    proc.stderr.close()
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--members", required=True, help="codec_bench, to write the members")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="veziv-unpack-bench-")
    try:
        subprocess.run([args.members, "--members-only", work], check=True,
                       stdout=subprocess.DEVNULL)
        contenders = {"veziv-pack": lambda f: [args.pack, "unpack-member", f],
                      "min_unpack": lambda f: [args.minimal, f]}
        print(f"whole process, best of {args.runs} runs, output to /dev/null")
        print("ratio = min_unpack time / veziv-pack time (above 1.00: veziv-pack is faster)")
        print(f"{'corpus':<15}{'size':>10}{'pack ms':>9}{'min ms':>8}{'wall':>7}"
              f"{'pack cpu':>10}{'min cpu':>9}{'cpu':>7}")
        for name in CORPORA:
            member = os.path.join(work, name + ".gz")
            original = os.path.join(work, name)
            for label, cmd in contenders.items():
                out = os.path.join(work, "out")
                with open(out, "wb") as f:
                    subprocess.run(cmd(member), stdout=f, check=True)
                if not filecmp.cmp(out, original, shallow=False):
                    sys.exit(f"{label} decoded {name} wrongly")
            best = {label: [1e9, 1e9] for label in contenders}
            for _ in range(args.runs):
                for label, cmd in contenders.items():
                    wall, cpu = timed(cmd(member))
                    best[label][0] = min(best[label][0], wall)
                    best[label][1] = min(best[label][1], cpu)
            (pw, pc), (mw, mc) = best["veziv-pack"], best["min_unpack"]
            print(f"{name:<15}{os.path.getsize(original) / 1e6:>8.1f}MB{pw * 1e3:>9.2f}"
                  f"{mw * 1e3:>8.2f}{mw / pw:>6.2f}x{pc * 1e3:>10.2f}{mc * 1e3:>9.2f}"
                  f"{(mc / pc if pc > 0 else float('nan')):>6.2f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
