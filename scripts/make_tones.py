#!/usr/bin/env python3
"""Writes the game's placeholder sounds to assets/audio/: small generated tones of our own
(8 kHz, mono, 8-bit PCM WAV). Run again after changing a recipe; the output is the same
on every run."""
import math
import os
import struct
import sys

RATE = 8000


def note(freq, seconds, volume=0.6, attack=0.01, release=0.05, vibrato=0.0):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack if attack else 1.0, (seconds - t) / release if release else 1.0)
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.0 * t))
        out.append(volume * max(0.0, env) * math.sin(2 * math.pi * f * t))
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def write(path, samples):
    data = bytes(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    body = b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"  # chunks are padded to an even length
    header = b"RIFF" + struct.pack("<I", 4 + len(fmt) + len(body)) + b"WAVE"
    with open(path, "wb") as f:
        f.write(header + fmt + body)


def melody(freqs, each, **kw):
    out = []
    for f in freqs:
        out += note(f, each, **kw) if f else silence(each)
    return out


def voice(pitches, syllable=0.18, gap=0.05):
    out = []
    for p in pitches:
        out += note(p, syllable, volume=0.5, attack=0.02, release=0.06, vibrato=0.04) + silence(gap)
    return out


SOUNDS = {
    # Two bars of a C-major arpeggio; every note ends at silence, so the loop has no click.
    "music_loop.wav": melody([262, 330, 392, 523, 392, 330, 294, 349], 0.2, volume=0.4),
    "win.wav": melody([523, 659, 784, 1047], 0.15) + note(1047, 0.4, release=0.3),
    "lose.wav": melody([392, 370, 349], 0.25) + note(330, 0.5, release=0.4),
    "button_click.wav": note(1200, 0.05, attack=0.002, release=0.04) + silence(0.15),
    "conversation_1.wav": voice([220, 260, 240, 200, 230]),
    "conversation_2.wav": voice([300, 340, 280, 320]),
    "conversation_3.wav": voice([210, 250, 230, 260, 190]),
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(os.path.join(out, name), samples)
        print(f"{name}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
