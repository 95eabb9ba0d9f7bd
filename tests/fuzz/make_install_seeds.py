#!/usr/bin/env python3
"""Writes the seed corpus of install_fuzz from real installers: small folders
packed by veziv-pack, each cut into the three inputs the target takes (see
install_fuzz.cpp): byte 0 the mode, then

  0  everything behind the marker (stored member, trailer)
  1  the gzip member, unscrambled, without the trailer
  2  the packed file set the member holds

Beside them, sets made here by hand whose names try to leave the
installation folder (mode 2), and inputs named regress-* that the fuzzer
found and that are kept as they are.

usage: make_install_seeds.py --pack PATH/TO/veziv-pack [OUT]"""
import argparse
import gzip
import os
import shutil
import stat
import subprocess
import sys
import struct
import tempfile

MARKER = b"XXQV_!"
TRAILER = b"\x1e" * 4


def tree_files():
    """Small folders, each reaching other parts of the reader."""
    yield "one-file", {"readme.txt": b"Veziv AR\r\n"}, []
    yield "nested", {
        "Veziv_AR.exe": bytes(range(256)) * 2,
        "data\\a.dat": b"\x00\x01\x02" * 40,
        "data\\sub\\b.txt": b"second level\r\n",
        "C3.reg": b"REGEDIT4\r\n",
    }, ["--keep", "data\\a.dat"]
    yield "names", {
        "Men\u00fc.txt": b"code page 1252 name",
        "with space\\x y.txt": b"spaces",
        "ro.txt": b"read-only",
    }, []
    yield "repeats", {"text\\lorem.txt": b"lorem ipsum dolor sit amet " * 60,
                      "text\\one.bin": b"\x1e"}, ["--no-times"]


def record(number, name, data, overwrite=1, attributes=0x20):
    head = struct.pack("<ihBBiiQ", number, len(name), overwrite, 0, len(data) - 1, attributes, 0)
    return head + name + b"\0" + data + b"\0"


def escaping_sets():
    """A harmless first file, then one that climbs out in a way Windows or
    the host paths would follow if the reader let it."""
    for i, name in enumerate([b"..\\t2\\x", b"..\\outside\\y", b"sub\\..\\..\\z", b"\\rooted",
                              b"C:\\drive", b"a\\. .\\b", b"...\\w", b"sub/../../v"]):
        yield f"escape{i}", b"ARQV" + record(1, b"inside.txt", b"ok") + record(2, name, b"escaped!")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("out", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "install"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="veziv-seeds-")
    written = 0
    try:
        stub = os.path.join(work, "stub.bin")
        with open(stub, "wb") as f:
            f.write(bytes(15000))
        for name, files, options in tree_files():
            src = os.path.join(work, name)
            for rel, data in files.items():
                path = os.path.join(src, *rel.split("\\"))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                os.utime(path, (1700000000, 1700000000))
                if rel == "ro.txt":
                    os.chmod(path, stat.S_IRUSR | stat.S_IRGRP)
            installer = os.path.join(work, name + ".exe")
            subprocess.run([args.pack, "build", "--stub", stub, "--from", src, "-o", installer] + options,
                           check=True, stdout=subprocess.DEVNULL)
            with open(installer, "rb") as f:
                image = f.read()
            tail = image[image.index(MARKER, 15000) + len(MARKER):]
            stored = tail[:tail.index(TRAILER, 12)]
            member = bytes(b ^ 0xC7 for b in stored[:256]) + stored[256:]
            file_set = gzip.decompress(member)
            assert file_set.startswith(b"ARQV"), name
            for mode, body in enumerate((tail, member, file_set)):
                with open(os.path.join(args.out, f"{name}-{mode}"), "wb") as f:
                    f.write(bytes([mode]) + body)
                written += 1
        for name, file_set in escaping_sets():
            with open(os.path.join(args.out, f"{name}-2"), "wb") as f:
                f.write(bytes([2]) + file_set)
            written += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("wrote", written, "seeds to", args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
