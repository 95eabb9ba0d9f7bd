#!/usr/bin/env python3
"""Writes welcome.wav, the chime the installer plays when its window opens.

The file has the exact shape the installer's sound resource expects: a RIFF
WAVE of 59,298 bytes holding 8-bit mono PCM at 8,000 samples per second,
59,240 samples (7.405 s), with an 18-byte format chunk and a fact chunk as
the Windows sound recorder writes them. The resource build appends two zero
bytes to make it 59,300 bytes.

The chime is four bell strokes rising through a C major arpeggio, then the
full chord ringing out. Pure arithmetic, no randomness: running the script
again gives the same file.

Usage: make_welcome_sound.py [OUTPUT]   (default: welcome.wav beside it)
"""

import math
import os
import struct
import sys

RATE = 8000
SAMPLES = 59240
PEAK = 0.85  # of full scale, so that the 8-bit rounding never clips

# (start in seconds, frequency in Hz, loudness, decay time constant in s)
STROKES = [
    (0.00, 392.00, 0.55, 0.55),  # G4
    (0.30, 523.25, 0.55, 0.55),  # C5
    (0.60, 659.25, 0.55, 0.55),  # E5
    (0.90, 783.99, 0.60, 0.80),  # G5
    (1.45, 523.25, 0.45, 1.60),  # the chord: C5 E5 G5 C6
    (1.45, 659.25, 0.40, 1.60),
    (1.45, 783.99, 0.40, 1.60),
    (1.45, 1046.50, 0.35, 1.30),
]

# A soft bell: the fundamental, a quieter octave and a faint twelfth that
# dies away faster. All partials stay below the 4 kHz Nyquist limit.
PARTIALS = [(1.0, 1.0, 1.0), (2.0, 0.35, 0.6), (3.0, 0.12, 0.4)]
ATTACK = 0.004
FADE_OUT = 0.5  # the last half second falls to exact silence


def chime():
    out = [0.0] * SAMPLES
    for start, freq, loud, decay in STROKES:
        first = int(start * RATE)
        for n in range(first, SAMPLES):
            t = (n - first) / RATE
            env = loud * math.exp(-t / decay) * min(1.0, t / ATTACK)
            if t > ATTACK and env < 1e-4:
                break
            out[n] += env * sum(
                amp * math.exp(-t / (decay * life)) * math.sin(2 * math.pi * freq * mul * t)
                for mul, amp, life in PARTIALS)
    peak = max(abs(x) for x in out)
    fade_start = SAMPLES - int(FADE_OUT * RATE)
    data = bytearray(SAMPLES)
    for n, x in enumerate(out):
        if n >= fade_start:
            x *= (SAMPLES - 1 - n) / (SAMPLES - 1 - fade_start)
        data[n] = 128 + round(127 * PEAK * x / peak)
    return bytes(data)


def wave_file(samples):
    fmt = struct.pack("<HHIIHHH", 1, 1, RATE, RATE, 1, 8, 0)  # PCM, mono, cbSize 0
    fact = struct.pack("<I", len(samples))
    body = (b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"fact" + struct.pack("<I", len(fact)) + fact
            + b"data" + struct.pack("<I", len(samples)) + samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "welcome.wav")
    data = wave_file(chime())
    assert len(data) == 59298, len(data)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
