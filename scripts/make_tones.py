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


def noise(seconds, volume=0.3, smooth=0.0, seed=1):
    """Fixed-seed noise, low-passed by `smooth` (0: hiss, near 1: rumble)."""
    n = int(seconds * RATE)
    state, level, out = seed, 0.0, []
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        level = smooth * level + (1 - smooth) * (state / 0x3FFFFFFF - 1.0)
        t = i / RATE
        env = min(1.0, t / 0.01, (seconds - t) / 0.05)
        out.append(volume * max(0.0, env) * level)
    return out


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
    # The errands' things at work.
    "sizzle.wav": noise(1.6, volume=0.35, smooth=0.2),
    "tap_water.wav": noise(1.8, volume=0.3, smooth=0.6),
    "switch_click.wav": note(900, 0.03, attack=0.002, release=0.02) + note(500, 0.04, attack=0.002, release=0.03),
    "door_lock.wav": note(180, 0.08, attack=0.002, release=0.05) + silence(0.05) + note(140, 0.12, attack=0.002, release=0.08),
    "bell.wav": note(1320, 0.9, volume=0.5, attack=0.003, release=0.8, vibrato=0.01),
    "pick_up.wav": note(660, 0.05, attack=0.005, release=0.03) + note(880, 0.06, attack=0.005, release=0.04),
    "put_down.wav": note(520, 0.05, attack=0.005, release=0.03) + note(390, 0.07, attack=0.005, release=0.05),
    "chop.wav": (noise(0.04, volume=0.5) + silence(0.16)) * 4,
    "toaster_pop.wav": note(300, 0.05, attack=0.002, release=0.04) + noise(0.05, volume=0.3) + note(700, 0.08, release=0.06),
    "dig.wav": (noise(0.12, volume=0.35, smooth=0.8) + silence(0.15)) * 3,
    "brush.wav": (noise(0.1, volume=0.25, smooth=0.3) + silence(0.05)) * 6,
    "steam_hiss.wav": noise(1.0, volume=0.25, smooth=0.1),
    "window_shut.wav": noise(0.15, volume=0.3, smooth=0.7) + note(120, 0.1, attack=0.002, release=0.08),
    "page_turn.wav": noise(0.25, volume=0.2, smooth=0.5),
    # The start cut-scenes' story.
    "birdsong.wav": melody([2600, 3000, 0, 2800, 3300, 0, 0, 0, 2500, 2900, 3200, 0, 2700, 3100, 0, 0], 0.07,
                           volume=0.3, attack=0.005, release=0.03),
    "yawn.wav": note(330, 0.3, volume=0.4, attack=0.08, release=0.1, vibrato=0.03)
    + note(260, 0.5, volume=0.4, attack=0.02, release=0.35, vibrato=0.03),
    "footsteps.wav": (note(90, 0.05, volume=0.6, attack=0.002, release=0.04) + silence(0.25)) * 4,
    "plate_clink.wav": note(1850, 0.04, attack=0.002, release=0.035) + silence(0.03)
    + note(2200, 0.12, volume=0.4, attack=0.002, release=0.11),
    "breakfast_call.wav": voice([392, 330], syllable=0.32, gap=0.08) + silence(0.25)
    + voice([440, 440, 349], syllable=0.22, gap=0.05),
    "toys_tumble.wav": melody([110, 0, 150, 0, 95, 130, 0, 0, 120, 0, 85], 0.07, volume=0.6, attack=0.002, release=0.05),
    "giggle.wav": voice([520, 600, 560, 640, 600], syllable=0.09, gap=0.03),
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
