"""Made Windows executables for the packer's tests: just the headers the
packer looks at when it takes a stub, laid over bytes of the test's choice."""

import struct

MARKER = "XXQ" + "V_!"  # kept apart, as everywhere in the tree


def made_pe(body, machine=0x14C, characteristics=0x0102, magic=0x10B, marker_at=0x400):
    """`body` with a DOS header, the PE signature, a file header (one
    section), the optional header's magic and, unless `marker_at` is None,
    the 16-bit marker an installer holds at that offset."""
    image = bytearray(body)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x80)
    image[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HH", image, 0x84, machine, 1)
    struct.pack_into("<H", image, 0x80 + 22, characteristics)
    struct.pack_into("<H", image, 0x80 + 24, magic)
    if marker_at is not None:
        wide = MARKER.encode("utf-16-le")
        image[marker_at:marker_at + len(wide)] = wide
    return bytes(image)
