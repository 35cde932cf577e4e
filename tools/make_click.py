#!/usr/bin/env python3
"""Writes data/sounds/click.wav: the short button click of the game's UI.

A 35 ms tap: a 1.8 kHz tone and a little noise under a fast exponential decay,
16-bit mono at 44.1 kHz. The noise is seeded, so the file is the same every run.

    tools/make_click.py [OUTPUT]
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
SECONDS = 0.035


def samples():
    rng = random.Random(7)
    count = int(RATE * SECONDS)
    for i in range(count):
        t = i / RATE
        envelope = math.exp(-t / 0.006)
        # A few samples of attack keep the start from popping.
        attack = min(1.0, i / 24)
        tone = math.sin(2 * math.pi * 1800 * t)
        noise = rng.uniform(-1, 1)
        yield 0.55 * attack * envelope * (0.8 * tone + 0.2 * noise)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/sounds/click.wav"
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples()))


if __name__ == "__main__":
    main()
