#!/usr/bin/env python3
"""Writes the seed corpus of gzip_fuzz: small deflate streams of each block
kind, framed as the target expects (see gzip_fuzz.cpp)."""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "gzip")
os.makedirs(out, exist_ok=True)

texts = [
    b"a",
    b"hello hello hello hello",
    b"The quick brown fox jumps over a lazy dog",
    bytes(range(256)),
    b"abcabcabcabcabcabcabcabcabcabc" * 20,
    bytes((i * i) % 251 for i in range(700)),
]
n = 0
for t in texts:
    for level, strategy in ((0, zlib.Z_DEFAULT_STRATEGY), (1, zlib.Z_FIXED), (6, zlib.Z_DEFAULT_STRATEGY),
                            (9, zlib.Z_HUFFMAN_ONLY)):
        c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
        stream = c.compress(t) + c.flush()
        control = bytes([0]) + struct.pack("<H", len(t) - 1) + struct.pack("<I", zlib.crc32(t)) + bytes([255])
        with open(os.path.join(out, "seed%02d" % n), "wb") as f:
            f.write(control + stream)
        n += 1
print("wrote", n, "seeds to", out)
