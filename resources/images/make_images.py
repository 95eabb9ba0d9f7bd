#!/usr/bin/env python3
"""Writes the installer's two images as 16-colour (4 bits per pixel) icons.

  veziv.ico    16 x 16 and 32 x 32: the window's and the executable's icon
  picture.ico  110 x 110: the picture beside the options

The artwork is a bold yellow "V" on a rounded tile in the window's own blue;
the picture adds a lens ring and a perspective floor grid, the "AR" half of
the name. Shapes are described in unit coordinates and rendered at each size
with 4 x 4 supersampling, each pixel taking the palette colour most of its
subsamples hit (or staying transparent). Deterministic: same files every run.

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import math
import os
import struct
import sys

# Sixteen colours, (red, green, blue). Index 1 is the window's background.
PALETTE = [
    (0, 0, 0), (53, 83, 130), (28, 44, 76), (90, 130, 190),
    (160, 190, 230), (255, 255, 0), (255, 170, 0), (255, 255, 255),
    (128, 128, 128), (192, 192, 192), (0, 200, 220), (0, 128, 140),
    (255, 192, 255), (255, 224, 192), (200, 40, 40), (64, 64, 64),
]
NAVY, BLUE, DEEP, MID, LIGHT, YELLOW, ORANGE, WHITE = 2, 1, 2, 3, 4, 5, 6, 7
CYAN, TEAL = 10, 11


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_rounded_square(x, y, margin, radius):
    lo, hi = margin + radius, 1 - margin - radius
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) <= radius


def v_letter(x, y, top, bottom, half_width, stroke):
    """Colour of a V with an orange shadow, or None."""
    left = segment_distance(x, y, 0.5 - half_width, top, 0.5, bottom)
    right = segment_distance(x, y, 0.5 + half_width, top, 0.5, bottom)
    if min(left, right) <= stroke:
        return YELLOW
    shadow_left = segment_distance(x - 0.03, y - 0.03, 0.5 - half_width, top, 0.5, bottom)
    shadow_right = segment_distance(x - 0.03, y - 0.03, 0.5 + half_width, top, 0.5, bottom)
    if min(shadow_left, shadow_right) <= stroke:
        return ORANGE
    return None


def icon_shape(size):
    border = 1.0 / size  # one pixel of lighter edge at any size

    def shape(x, y):
        if not in_rounded_square(x, y, 0.0, 0.18):
            return None
        letter = v_letter(x, y, 0.2, 0.8, 0.3, 0.1 if size <= 16 else 0.085)
        if letter is not None:
            return letter
        if not in_rounded_square(x, y, border, 0.18 - border):
            return MID
        return BLUE
    return shape


def picture_shape(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    if r > 0.5:
        return None
    if r > 0.46:
        return CYAN
    if r > 0.44:
        return TEAL
    letter = v_letter(x, y, 0.18, 0.66, 0.24, 0.065)
    if letter is not None:
        return letter
    if y > 0.62:
        # Floor grid seen in perspective: rows crowd towards the horizon,
        # columns fan out from a vanishing point above the picture.
        depth = (y - 0.62) / 0.38
        row = math.sqrt(depth) * 5
        column = (x - 0.5) / (0.15 + depth) * 4
        near_row = abs(row - round(row)) < 0.07 + 0.05 * depth
        near_column = abs(column - round(column)) < 0.06 + 0.04 * depth
        if near_row or near_column:
            return LIGHT
        return DEEP
    return BLUE if y > 0.3 else MID if (x + y * 1.7) % 0.22 < 0.02 else BLUE


def render(shape, size, samples=4):
    pixels = []
    for row in range(size):
        line = []
        for col in range(size):
            votes = {}
            for sy in range(samples):
                for sx in range(samples):
                    c = shape((col + (sx + 0.5) / samples) / size,
                              (row + (sy + 0.5) / samples) / size)
                    votes[c] = votes.get(c, 0) + 1
            line.append(max(votes, key=lambda c: (votes[c], c is not None, c or 0)))
        pixels.append(line)
    return pixels


def icon_image(pixels):
    """One icon image: BITMAPINFOHEADER, palette, XOR bits, AND mask."""
    size = len(pixels)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for line in reversed(pixels):  # bottom-up
        row = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for col, c in enumerate(line):
            if c is None:
                bits[col // 8] |= 0x80 >> (col % 8)
            else:
                row[col // 2] |= c << (4 if col % 2 == 0 else 0)
        xor += row
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico_file(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    icon = ico_file([(s, icon_image(render(icon_shape(s), s))) for s in (16, 32)])
    picture = ico_file([(110, icon_image(render(picture_shape, 110)))])
    with open(os.path.join(folder, "veziv.ico"), "wb") as f:
        f.write(icon)
    with open(os.path.join(folder, "picture.ico"), "wb") as f:
        f.write(picture)


if __name__ == "__main__":
    main()
