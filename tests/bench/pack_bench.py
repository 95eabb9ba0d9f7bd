#!/usr/bin/env python3
"""`veziv-pack build` side by side with `tar -czf` of the same folder: wall
time, peak memory, and the installer's size against the installer the zlib
level 9 packer made before (the same file set, deflated by zlib at level 9,
memLevel 9, as that packer did) and against the tar archive. Two folders:
the sample (--sample, by default the sources of examples/) and a mixed
15 MiB folder (program-like binaries, text, incompressible media, many
small files, taken from this machine's /usr). Figures only: nothing here
asserts on a time."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

MiB = 1 << 20
GNU_TIME = "/usr/bin/time"
MARKER = ("XXQ" + "V_!").encode()


def words(rng, size, vocabulary):
    out = b"".join(rng.choices(vocabulary, k=size // 4 + 16))
    return out[:size]


def program_like(rng, size):
    """Bytes with the statistics of machine code: short opcodes, small
    immediates, repeated addresses and padding."""
    ops = [bytes([0x55]), bytes([0x89, 0xE5]), bytes([0x8B, 0x45]), bytes([0xE8]),
           bytes([0xC3]), bytes([0x83, 0xEC]), bytes([0x0F, 0xB6]), bytes([0x90] * 4)]
    addresses = [rng.randbytes(4) for _ in range(300)]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(ops)
        roll = rng.random()
        if roll < 0.4:
            out += rng.choice(addresses)
        elif roll < 0.7:
            out.append(rng.randrange(64))
    return bytes(out[:size])


def host_files(top, accept, limit):
    """Regular files below `top`, in name order, that `accept` takes, until
    `limit` bytes: real programs and texts, the same on every run here."""
    picked, total = [], 0
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            size = os.path.getsize(path)
            if size == 0 or not accept(name, size) or total + size > limit:
                continue
            picked.append(path)
            total += size
            if total > limit - 4096:
                return picked, total
    return picked, total


def make_mixed(root, rng):
    """15 MiB as a program's folder holds it: executables and libraries,
    text (headers, documents), already compressed files, many small files.
    Taken from this machine's /usr where it has them; made up otherwise."""
    groups = [("bin", "/usr/bin", lambda n, s: 50000 <= s <= 3 * MiB, 7 * MiB),
              ("include", "/usr/include", lambda n, s: n.endswith(".h"), 4 * MiB),
              ("packed", "/usr/share/doc", lambda n, s: n.endswith(".gz"), 1536 * 1024),
              ("doc", "/usr/share/doc", lambda n, s: not n.endswith(".gz"), 2 * MiB)]
    total = 0
    for name, top, accept, limit in groups:
        paths, size = host_files(top, accept, limit)
        for i, path in enumerate(paths):
            rel = os.path.relpath(path, top).replace(os.sep, "_")
            write(os.path.join(root, name, f"{i % 20}", rel), open(path, "rb").read())
        total += size
    letters = b"abcdefghijklmnopqrstuvwxyz"
    vocabulary = [bytes(rng.choices(letters, k=rng.randint(2, 9))) + rng.choice([b" ", b"\n"])
                  for _ in range(2000)]
    i = 0
    while total < 15 * MiB:
        data = (words(rng, rng.randint(300, 8000), vocabulary) if i % 10
                else program_like(rng, rng.randint(2000, 30000)))
        write(os.path.join(root, f"data/group{i % 30}/item {i}.txt"), data)
        total += len(data)
        i += 1
    return total


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def timed(cmd):
    """Wall time, processor time (user + system, which a busy machine
    disturbs less), peak RSS in bytes and standard output of one run."""
    start = time.perf_counter()
    proc = subprocess.run([GNU_TIME, "-f", "%U %S %M"] + cmd, capture_output=True, text=True)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}: {proc.stderr.strip()}")
    user, system, rss = proc.stderr.strip().splitlines()[-1].split()
    return (wall, float(user) + float(system)), int(rss) * 1024, proc.stdout


def file_set_of(installer):
    """The file set inside an installer, read as the installer reads it."""
    data = open(installer, "rb").read()
    start = data.index(MARKER, 15000) + len(MARKER)
    cut = data.index(b"\x1e" * 4, start + 12)
    member = bytearray(data[start:cut])
    for i in range(256):
        member[i] ^= 0xC7
    return zlib.decompress(bytes(member), 16 + 15), len(data) - (cut - start)


def zlib9_size(file_set):
    """The deflate stream the zlib level 9 packer wrote for this set."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return len(c.compress(file_set) + c.flush())


def bench(name, pack, stub, src, runs, work, levels):
    archive = os.path.join(work, "files.tar.gz")
    tar_times, tar_cpu, tar_rss = [], [], 0
    for _ in range(runs):
        (wall, cpu), rss, _ = timed(["tar", "-czf", archive, "-C", src, "."])
        tar_times.append(wall)
        tar_cpu.append(cpu)
        tar_rss = max(tar_rss, rss)
    tar_size = os.path.getsize(archive)
    installer = os.path.join(work, "setup.exe")
    print(f"{name}: tar -czf best {min(tar_times) * 1000:.0f} ms wall, "
          f"{min(tar_cpu) * 1000:.0f} ms processor, {tar_size} bytes, "
          f"peak {tar_rss / MiB:.1f} MiB")
    for level in levels:
        times, cpus, peak = [], [], 0
        for _ in range(runs):
            (wall, cpu), rss, out = timed([pack, "build", "--stub", stub, "--from", src, "-o",
                                           installer, "--level", level])
            times.append(wall)
            cpus.append(cpu)
            peak = max(peak, rss)
        file_set, framing = file_set_of(installer)
        size = os.path.getsize(installer)
        before = framing + zlib9_size(file_set) + 18  # the member's header and trailer
        payload = size - os.path.getsize(stub)
        cpu_ratio = min(cpus) / min(tar_cpu) if min(tar_cpu) > 0 else float("nan")
        print(f"{name}: veziv-pack build --level {level}: best {min(times) * 1000:.0f} ms "
              f"({min(times) / min(tar_times):.2f} x tar; processor {cpu_ratio:.2f} x), peak {peak / MiB:.1f} MiB "
              f"({peak / len(file_set):.2f} x the {len(file_set)}-byte set); installer {size} "
              f"bytes, {size / before:.4f} x the zlib-9 installer; payload "
              f"{payload / tar_size:.3f} x the tar.gz; {out.strip().split('; ')[-1]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--stub", required=True)
    parser.add_argument("--sample", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "examples"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not os.path.exists(GNU_TIME):
        sys.exit("needs GNU time (/usr/bin/time, Debian package time)")
    work = tempfile.mkdtemp(prefix="veziv-pack-bench-")
    try:
        mixed = os.path.join(work, "mixed")
        make_mixed(mixed, random.Random(2026))
        levels = ["9", "8", "best", "6"]
        bench("sample", args.pack, args.stub, os.path.abspath(args.sample), args.runs, work,
              levels)
        bench("mixed 15 MiB", args.pack, args.stub, mixed, args.runs, work, levels)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
