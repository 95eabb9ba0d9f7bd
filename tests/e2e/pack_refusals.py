#!/usr/bin/env python3
"""Refusals of veziv-pack build: each limit of the installer's reader gets one
line on standard error naming the limit and the actual figure, a non-zero
exit, and no OUT (an OUT that existed before stays as it was; no temporary
file is left beside it). Large inputs are sparse files, so the cases run in
seconds."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def sparse(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.truncate(size)
        f.seek(size - 1)
        f.write(b"\1")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    args = parser.parse_args()
    pack = args.pack
    work = tempfile.mkdtemp(prefix="veziv-pack-refusals-")
    stub = os.path.join(work, "stub.bin")
    write(stub, b"MZ" + bytes(100))
    marker = "XXQ" + "V_!"  # kept apart, as everywhere in the tree

    def case(name, setup, expected, stub_path=None, extra=()):
        src = os.path.join(work, name, "src")
        os.makedirs(src)
        setup(src)
        out_dir = os.path.join(work, name, "out")
        os.makedirs(out_dir)
        out = os.path.join(out_dir, "setup.exe")
        write(out, b"old installer")
        r = subprocess.run([pack, "build", "--stub", stub_path or stub, "--from", src, "-o", out,
                            *extra], capture_output=True, text=True)
        lines = r.stderr.strip().splitlines()
        check(r.returncode == 1, f"{name}: exit {r.returncode}, expected 1 ({r.stderr.strip()})")
        check(len(lines) == 1, f"{name}: {len(lines)} lines on standard error: {lines}")
        for text in expected:
            check(any(text in line for line in lines), f"{name}: '{text}' missing from {lines}")
        check(open(out, "rb").read() == b"old installer", f"{name}: OUT was touched")
        check(os.listdir(out_dir) == ["setup.exe"], f"{name}: left {os.listdir(out_dir)}")

    case("empty-file", lambda s: (write(os.path.join(s, "ok.txt"), b"x"),
                                  write(os.path.join(s, "sub", "empty.txt"), b"")),
         ["empty file", "sub\\empty.txt"])
    long_name = "/".join(["d" * 100, "e" * 100, "f" * 60])  # 262 bytes with backslashes
    case("long-name", lambda s: write(os.path.join(s, long_name), b"x"),
         ["262 bytes", "limit is 256"])
    case("code-page", lambda s: write(os.path.join(s, "日本.txt"), b"x"),
         ["not representable", "1252"])
    case("code-page-1251", lambda s: write(os.path.join(s, "café.txt"), b"x"),
         ["not representable", "1251"], extra=["--codepage", "1251"])
    case("windows-name", lambda s: write(os.path.join(s, "a:b.txt"), b"x"),
         ["a:b.txt"])
    case("single-file", lambda s: sparse(os.path.join(s, "huge.bin"), 31457282),
         ["31457282", "31457281"])
    case("file-set", lambda s: (sparse(os.path.join(s, "a.bin"), 8400000),
                                sparse(os.path.join(s, "b.bin"), 8400000)),
         ["16800", "16777215"])
    noise = random.Random(3).randbytes(8500000)
    case("compressed", lambda s: write(os.path.join(s, "noise.bin"), noise),
         ["compressed", "8388607"])
    big_stub = os.path.join(work, "big-stub.bin")
    sparse(big_stub, 31457000)
    case("installer", lambda s: write(os.path.join(s, "f.bin"), random.Random(4).randbytes(2000)),
         ["installer would be", "31457280"], stub_path=big_stub)
    marked = os.path.join(work, "marked-stub.bin")
    write(marked, bytes(16000) + marker.encode() + bytes(100))
    case("stub-marker", lambda s: write(os.path.join(s, "f.txt"), b"x"),
         ["marker", "16000", "15000"], stub_path=marked)

    # A marker before 15000 is never seen by the reader: accepted.
    early = os.path.join(work, "early-stub.bin")
    write(early, bytes(100) + marker.encode() + bytes(20000))
    src = os.path.join(work, "early", "src")
    write(os.path.join(src, "f.txt"), b"fine")
    out = os.path.join(work, "early", "setup.exe")
    r = subprocess.run([pack, "build", "--stub", early, "--from", src, "-o", out],
                       capture_output=True, text=True)
    check(r.returncode == 0 and os.path.exists(out), f"early marker refused: {r.stderr.strip()}")

    # Wrong calls: exit 2, nothing written.
    for bad in (["--from", src, "-o", out + "2"],
                ["--stub", stub, "--from", src, "-o", out + "3", "--codepage", "866"],
                ["--stub", stub, "--from", src, "-o"]):
        r = subprocess.run([pack, "build", *bad], capture_output=True, text=True)
        check(r.returncode == 2 and r.stderr.strip(), f"wrong call {bad}: exit {r.returncode}")
    check(not os.path.exists(out + "2") and not os.path.exists(out + "3"), "wrong call wrote")
    for command in ("build", "list", "verify", "extract"):
        r = subprocess.run([pack, command, "--help"], capture_output=True, text=True)
        check(r.returncode == 0 and "usage: veziv-pack " + command in r.stdout,
              f"{command} --help")

    shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print(f"refusals: {len(FAILURES)} failed", file=sys.stderr)
        return 1
    print("refusals: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
