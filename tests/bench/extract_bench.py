#!/usr/bin/env python3
"""End-to-end extraction: `veziv-pack extract` of an installer holding a file
set of about 16 MiB (a few large files and many small ones) against
`tar -xzf` of the same files. Prints the wall-time ratio and the peak
resident memory of each process tree (the kernel's maxrss of the child and
its descendants), next to the bound 2 x installer + 16 MiB + 1 MiB. Figures
only: nothing here asserts on a time."""

import argparse
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

MiB = 1 << 20


VOCABULARY = None


def words(rng, size):
    """Text-like bytes that deflate about 3:1, as program files and texts do."""
    global VOCABULARY
    if VOCABULARY is None:
        letters = b"abcdefghijklmnopqrstuvwxyz"
        VOCABULARY = [bytes(rng.choices(letters, k=rng.randint(2, 9))) + sep
                      for _ in range(1500) for sep in [rng.choice([b" ", b"\n", b", "])]]
    out = b"".join(rng.choices(VOCABULARY, k=size // 4 + 16))
    return out[:size]


def make_tree(root, rng):
    large = [("bin/app.dat", words(rng, 4 * MiB)), ("bin/lib.dat", words(rng, 4 * MiB)),
             ("media/movie.dat", words(rng, 3 * MiB) + rng.randbytes(MiB // 4))]
    for rel, data in large:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    total = sum(len(d) for _, d in large)
    i = 0
    while total < 16 * MiB - 200 * 1024:
        rel = f"data/group{i % 40}/item {i}.txt"
        data = words(rng, rng.randint(200, 6000)) if i % 50 else rng.randbytes(1000)
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        total += len(data)
        i += 1
    return total, 3 + i


GNU_TIME = "/usr/bin/time"


def timed(cmd):
    """Wall time and peak RSS (bytes) of one run of cmd and its descendants.

    A child's maxrss also counts the memory of the process it was forked
    from, before its exec: GNU time, small itself, launches the command so
    that the figure is the command's own. Without it the figure includes
    this script's memory, and says so."""
    start = time.perf_counter()
    if os.path.exists(GNU_TIME):
        proc = subprocess.run([GNU_TIME, "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
        if proc.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}: {proc.stderr.strip()}")
        return wall, int(proc.stderr.strip().splitlines()[-1]) * 1024
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}: {proc.stderr.read().decode().strip()}")
    return wall, usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--stub", required=True, help="an installer program to pack behind")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="veziv-extract-bench-")
    try:
        src = os.path.join(work, "src")
        size, count = make_tree(src, random.Random(2024))
        stub = args.stub
        installer = os.path.join(work, "setup.exe")
        subprocess.run([args.pack, "build", "--stub", stub, "--from", src, "-o", installer],
                       check=True, stdout=subprocess.DEVNULL)
        archive = os.path.join(work, "files.tar.gz")
        subprocess.run(["tar", "-czf", archive, "-C", src, "."], check=True)

        pack_times, tar_times, pack_rss, tar_rss = [], [], 0, 0
        for run in range(args.runs):
            for which in ("pack", "tar"):
                dst = os.path.join(work, f"{which}-{run}")
                os.makedirs(dst)
                if which == "pack":
                    wall, rss = timed([args.pack, "extract", installer, dst])
                    pack_times.append(wall)
                    pack_rss = max(pack_rss, rss)
                else:
                    wall, rss = timed(["tar", "-xzf", archive, "-C", dst])
                    tar_times.append(wall)
                    tar_rss = max(tar_rss, rss)
                shutil.rmtree(dst)

        installer_size = os.path.getsize(installer)
        bound = 2 * installer_size + 16 * MiB + MiB
        pack_best, tar_best = min(pack_times), min(tar_times)
        print(f"file set: {count} files, {size / MiB:.2f} MiB; installer {installer_size / MiB:.2f}"
              f" MiB; tar.gz {os.path.getsize(archive) / MiB:.2f} MiB")
        print(f"veziv-pack extract: best {pack_best * 1000:.0f} ms of {args.runs},"
              f" peak memory {pack_rss / MiB:.1f} MiB")
        print(f"tar -xzf:           best {tar_best * 1000:.0f} ms of {args.runs},"
              f" peak memory {tar_rss / MiB:.1f} MiB")
        print(f"wall-time ratio (veziv-pack / tar): {pack_best / tar_best:.2f} (goal <= 1.0)")
        if not os.path.exists(GNU_TIME):
            print("(no /usr/bin/time: memory figures include this script's own)")
        print(f"memory bound 2 x installer + 17 MiB: {bound / MiB:.1f} MiB;"
              f" veziv-pack {'within' if pack_rss <= bound else 'OVER'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
