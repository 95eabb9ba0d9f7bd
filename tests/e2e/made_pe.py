"""Made Windows executables for the packer's tests: the headers the packer
and osslsigncode look at, laid over bytes of the test's choice."""

import struct

MARKER = "XXQ" + "V_!"  # kept apart, as everywhere in the tree

OPTIONAL_HEADER = 0x80 + 24
CERTIFICATE_DIRECTORY = OPTIONAL_HEADER + 96 + 4 * 8


def made_pe(body, machine=0x14C, characteristics=0x0102, magic=0x10B, marker_at=0x400,
            certificate_table=(0, 0)):
    """`body` with a DOS header, the PE signature, a file header, the optional
    header's magic, sizes and data directories (as osslsigncode needs them
    to sign it; all empty but the security directory, `certificate_table`,
    offset and size) and, unless `marker_at` is None, the 16-bit marker an
    installer holds at that offset."""
    image = bytearray(body)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x80)
    image[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HH", image, 0x84, machine, 0)
    struct.pack_into("<HH", image, 0x80 + 20, 224, characteristics)
    struct.pack_into("<H", image, OPTIONAL_HEADER, magic)
    struct.pack_into("<I", image, OPTIONAL_HEADER + 60, 0x200)  # SizeOfHeaders
    struct.pack_into("<I", image, OPTIONAL_HEADER + 92, 16)  # data directories
    image[OPTIONAL_HEADER + 96:OPTIONAL_HEADER + 224] = bytes(128)
    struct.pack_into("<II", image, CERTIFICATE_DIRECTORY, *certificate_table)
    if marker_at is not None:
        wide = MARKER.encode("utf-16-le")
        image[marker_at:marker_at + len(wide)] = wide
    return bytes(image)
