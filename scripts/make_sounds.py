#!/usr/bin/env python3
"""Writes the game's sound effects to assets/audio/ (44.1 kHz, 16-bit, mono WAV): each one
designed from layers of our own synthesis: enveloped tones with moving pitch, filtered
noise, resonant knocks, formant voices, and loops that join without a seam. Run again after
changing a recipe: the same seeds give the same files on every run."""
import math
import os
import random
import struct
import sys

RATE = 44100
TAU = 2 * math.pi


def frames(sec):
    return int(round(sec * RATE))


# ---- building blocks ----------------------------------------------------------------------

def silence(sec):
    return [0.0] * frames(sec)


def white(sec, seed):
    r = random.Random(seed)
    return [r.uniform(-1.0, 1.0) for _ in range(frames(sec))]


def lowpass(x, fc):
    a = math.exp(-TAU * fc / RATE)
    y, out = 0.0, []
    for v in x:
        y = (1 - a) * v + a * y
        out.append(y)
    return out


def lowpass3(x, fc):
    """Three poles: a bed of noise that keeps no hiss above it."""
    return lowpass(lowpass(lowpass(x, fc), fc), fc)


def highpass(x, fc):
    return [v - w for v, w in zip(x, lowpass(x, fc))]


def bandpass(x, f0, q, f1=None):
    """Resonant band-pass (0 dB at the centre); the centre glides from f0 to f1."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    n = len(x)
    b0 = b2 = a1 = a2 = 0.0
    for i, v in enumerate(x):
        if i % 32 == 0:
            f = f0 if f1 is None else f0 * (f1 / f0) ** (i / max(1, n - 1))
            w = TAU * min(f, RATE * 0.45) / RATE
            alpha = math.sin(w) / (2 * q)
            a0 = 1 + alpha
            b0, b2 = alpha / a0, -alpha / a0
            a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out.append(y)
    return out


def env(n, attack, decay, hold=0.0):
    """Linear rise over `attack`, held for `hold`, then an exponential fall (time constant `decay`)."""
    out = []
    for i in range(n):
        t = i / RATE
        if t < attack:
            out.append(t / attack)
        elif t < attack + hold:
            out.append(1.0)
        else:
            out.append(math.exp(-(t - attack - hold) / decay))
    return out


def shaped(x, e):
    return [a * b for a, b in zip(x, e)]


def tone(sec, f0, f1=None, partials=((1, 1.0),), attack=0.002, decay=0.2, hold=0.0, vibrato=0.0, vib_rate=5.5):
    """A pitched note: partials (multiple, amplitude), pitch gliding from f0 to f1."""
    n = frames(sec)
    e = env(n, attack, decay, hold)
    out = []
    phase = 0.0
    for i in range(n):
        k = i / max(1, n - 1)
        f = f0 if f1 is None else f0 * (f1 / f0) ** k
        f *= 1 + vibrato * math.sin(TAU * vib_rate * i / RATE)
        phase += f / RATE
        s = 0.0
        for mult, amp in partials:
            s += amp * math.sin(TAU * phase * mult)
        out.append(s * e[i])
    return out


def bell(sec, f, decay=0.6, level=1.0):
    """A struck bell: inharmonic partials, the high ones dying first."""
    parts = ((1.0, 1.0, 1.0), (2.0, 0.6, 0.7), (2.76, 0.45, 0.5), (4.07, 0.3, 0.35), (5.43, 0.18, 0.25))
    out = [0.0] * frames(sec)
    for mult, amp, d in parts:
        layer = tone(sec, f * mult, attack=0.001, decay=decay * d)
        for i, v in enumerate(layer):
            out[i] += v * amp * level
    return out


def knock(sec, f, decay, q=8.0, seed=1, level=1.0):
    """A short resonant hit: a click of noise ringing a body at `f`."""
    burst = shaped(white(sec, seed), env(frames(sec), 0.0005, 0.004))
    ring = bandpass(burst, f, q)
    e = env(frames(sec), 0.0005, decay)
    return [v * w * level * 6 for v, w in zip(ring, e)]


def noise_burst(sec, lo, hi, attack, decay, seed, hold=0.0):
    x = white(sec, seed)
    x = highpass(lowpass(x, hi), lo)
    return shaped(x, env(frames(sec), attack, decay, hold))


def mix(length, *layers):
    """(samples, start seconds, gain) layers into one track `length` seconds long."""
    out = [0.0] * frames(length)
    for samples, at, gain in layers:
        s = frames(at)
        for i, v in enumerate(samples):
            if 0 <= s + i < len(out):
                out[s + i] += v * gain
    return out


def fade(x, fade_in, fade_out):
    n = len(x)
    a, b = frames(fade_in), frames(fade_out)
    out = list(x)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def normalize(x, peak):
    top = max(1e-9, max(abs(v) for v in x))
    return [v * peak / top for v in x]


def loop(make, sec, overlap=0.25):
    """A loop of `sec` seconds: `make(total)` is cross-faded over its own start."""
    body = make(sec + overlap)
    n, m = frames(sec), frames(overlap)
    out = body[:n]
    for i in range(m):
        t = i / m
        # Equal-power join of the tail over the head.
        out[i] = body[n + i] * math.cos(t * math.pi / 2) + body[i] * math.sin(t * math.pi / 2)
    return out


def rand_hits(sec, count, seed, make):
    r = random.Random(seed)
    layers = []
    for k in range(count):
        layers.append((make(r, k), r.uniform(0, sec - 0.05), 1.0))
    return mix(sec, *layers)


# ---- voices -------------------------------------------------------------------------------

VOWELS = {"a": (800, 1200, 2600), "e": (480, 1850, 2600), "i": (300, 2300, 3000),
          "o": (520, 880, 2500), "u": (350, 780, 2350), "ae": (650, 1650, 2500)}


def syllable(sec, f_start, f_end, vowel, seed, breath=0.08, vowel_to=None):
    """A voiced syllable: a glottal buzz through three formants, with a soft start and end."""
    n = frames(sec)
    r = random.Random(seed)
    phase, src = 0.0, []
    for i in range(n):
        k = i / max(1, n - 1)
        f = f_start * (f_end / f_start) ** k * (1 + 0.01 * math.sin(TAU * 5 * i / RATE))
        phase = (phase + f / RATE) % 1.0
        src.append((2 * phase - 1) * 0.6 + r.uniform(-1, 1) * breath)
    src = lowpass(src, 3500)
    out = [0.0] * n
    f1s = VOWELS[vowel]
    f2s = VOWELS[vowel_to or vowel]
    for j, gain in enumerate((1.0, 0.55, 0.25)):
        band = bandpass(src, f1s[j], 6 + 4 * j, f2s[j])
        for i in range(n):
            out[i] += band[i] * gain
    e = [min(1.0, i / frames(0.03), (n - i) / frames(0.05)) for i in range(n)]
    return shaped(out, e)


def speech(seed, count, pitch, sec):
    """Murmured words: syllables of changing vowels and a falling phrase pitch."""
    r = random.Random(seed)
    layers, t = [], 0.05
    for k in range(count):
        d = r.uniform(0.11, 0.24)
        p = pitch * (1.15 - 0.3 * k / count) * r.uniform(0.92, 1.1)
        v = r.choice(list(VOWELS))
        layers.append((syllable(d, p, p * r.uniform(0.85, 1.05), v, seed * 100 + k,
                                vowel_to=r.choice(list(VOWELS))), t, 1.0))
        t += d + (r.uniform(0.18, 0.32) if r.random() < 0.22 else r.uniform(0.01, 0.05))
    return normalize(mix(max(sec, t + 0.1), *layers), 0.6)


# ---- the sounds ---------------------------------------------------------------------------

def step(ground, seed):
    r = random.Random(seed)
    p = r.uniform(0.92, 1.08)
    if ground == "wood":
        layers = [(tone(0.12, 110 * p, 60 * p, decay=0.035), 0, 0.9),
                  (knock(0.12, 240 * p, 0.03, q=5, seed=seed), 0.002, 0.5),
                  (noise_burst(0.08, 500, 3000, 0.001, 0.012, seed), 0, 0.35)]
    elif ground == "tiles":
        layers = [(tone(0.1, 150 * p, 90 * p, decay=0.02), 0, 0.6),
                  (knock(0.1, 1900 * p, 0.018, q=10, seed=seed), 0.001, 0.45),
                  (noise_burst(0.06, 2500, 9000, 0.0005, 0.008, seed + 1), 0, 0.5)]
    elif ground == "grass":
        grains = rand_hits(0.18, 14, seed, lambda rr, k: noise_burst(0.03, 1200, 6000, 0.001, 0.006, seed * 31 + k))
        layers = [(shaped(grains, env(frames(0.18), 0.01, 0.06)), 0, 0.9),
                  (tone(0.1, 80 * p, 55 * p, decay=0.03), 0, 0.35)]
    else:  # pavement
        layers = [(tone(0.1, 95 * p, 60 * p, decay=0.025), 0, 0.7),
                  (noise_burst(0.12, 900, 4500, 0.001, 0.025, seed), 0, 0.55),
                  (noise_burst(0.09, 3000, 8000, 0.02, 0.02, seed + 7), 0.02, 0.2)]
    return normalize(mix(0.2, *layers), 0.55)


def creak(sec, f0, f1, seed):
    r = random.Random(seed)
    n = frames(sec)
    phase, out = 0.0, []
    for i in range(n):
        k = i / n
        f = f0 * (f1 / f0) ** k * (1 + 0.3 * math.sin(TAU * 7 * i / RATE))
        phase = (phase + f / RATE) % 1.0
        out.append((1.0 if phase < 0.08 else 0.0) + r.uniform(-0.05, 0.05))
    out = bandpass(out, 900, 3)
    return shaped(out, [math.sin(math.pi * i / n) for i in range(n)])


def door(kind):
    if kind == "open":
        return normalize(mix(0.9, (knock(0.1, 1500, 0.02, seed=3), 0, 0.5), (creak(0.7, 30, 55, 4), 0.05, 0.7),
                             (noise_burst(0.5, 100, 700, 0.15, 0.2, 5), 0.1, 0.3)), 0.6)
    return normalize(mix(0.7, (noise_burst(0.25, 80, 500, 0.12, 0.05, 6), 0, 0.3),
                         (tone(0.4, 85, 55, decay=0.09), 0.2, 1.0), (knock(0.3, 210, 0.07, q=4, seed=7), 0.2, 0.6),
                         (knock(0.1, 2600, 0.015, seed=8), 0.24, 0.35)), 0.7)


def water(sec, seed, level_rise=None):
    """Running water: a hiss bed with many small bubbles; a filling vessel rises in pitch."""
    bed = bandpass(white(sec, seed), 900, 0.7)
    r = random.Random(seed + 1)
    layers = [(bed, 0, 0.5)]
    count = int(sec * 90)
    for k in range(count):
        t = r.uniform(0, sec - 0.06)
        base = r.uniform(500, 1600)
        if level_rise:
            base *= 1 + level_rise * t / sec
        d = r.uniform(0.015, 0.045)
        layers.append((tone(d, base, base * r.uniform(1.2, 1.7), attack=0.002, decay=d / 2.5), t, r.uniform(0.1, 0.3)))
    return mix(sec, *layers)


def sizzle(sec):
    def make(total):
        hiss = highpass(white(total, 11), 2500)
        hiss = shaped(hiss, [0.25 + 0.1 * math.sin(TAU * 0.7 * i / RATE) for i in range(frames(total))])
        pops = rand_hits(total, int(total * 45), 12,
                         lambda r, k: knock(0.03, r.uniform(3000, 7000), r.uniform(0.002, 0.006), q=2, seed=200 + k))
        return mix(total, (hiss, 0, 0.6), (pops, 0, 0.8))
    return normalize(loop(make, sec), 0.5)


def birds(sec, seed, density, quiet=0.0):
    """Birds calling: fast chirps and trills, over a faint wind."""
    def make(total):
        r = random.Random(seed)
        layers = [(lowpass3(white(total, seed + 5), 300), 0, 2.0 + quiet)]
        t = 0.1
        while t < total - 0.6:
            kind = r.random()
            f = r.uniform(2500, 4200)
            if kind < 0.5:
                for j in range(r.randint(2, 5)):
                    layers.append((tone(0.06, f, f * r.uniform(1.2, 1.5), attack=0.004, decay=0.02), t + j * 0.08, 0.25))
            elif kind < 0.8:
                trill = [(tone(0.03, f * 1.1, f * 0.9, attack=0.002, decay=0.01), t + j * 0.035, 0.18) for j in range(10)]
                layers.extend(trill)
            else:
                layers.append((tone(0.25, f * 0.7, f * 0.5, attack=0.02, decay=0.1, vibrato=0.03, vib_rate=30), t, 0.2))
            t += r.uniform(0.3, 1.2) / density
        return mix(total, *layers)
    return normalize(loop(make, sec), 0.45)


def crickets(sec):
    def make(total):
        out = [0.0] * frames(total)
        for f, rate, group, seed, gain in ((4600, 32, 0.9, 21, 0.5), (5200, 45, 1.3, 22, 0.3), (3900, 28, 0.7, 23, 0.2)):
            r = random.Random(seed)
            phase_off = r.uniform(0, group)
            for i in range(len(out)):
                t = i / RATE + phase_off
                in_group = (t % group) < group * 0.45
                pulse = max(0.0, math.sin(TAU * rate * t)) ** 4
                out[i] += gain * (pulse if in_group else 0.0) * math.sin(TAU * f * i / RATE)
        hum = lowpass3(white(total, 24), 150)
        return mix(total, (out, 0, 1.0), (hum, 0, 5.0))
    return normalize(loop(make, sec), 0.35)


def street(sec):
    def make(total):
        rumble = lowpass3(white(total, 31), 180)
        rumble = shaped(rumble, [0.6 + 0.4 * math.sin(TAU * 0.11 * i / RATE) for i in range(frames(total))])
        swish = bandpass(white(total, 32), 700, 0.8)
        swish = shaped(swish, [0.5 * max(0.0, math.sin(TAU * 0.07 * i / RATE + 1.0)) ** 3 for i in range(frames(total))])
        return mix(total, (rumble, 0, 12.0), (swish, 0, 0.4), (birds(total, 33, 0.25), 0, 0.4))
    return normalize(loop(make, sec), 0.4)


def engine(sec=1.0, f0=40.0):
    """A four-stroke idle on whole firing cycles, its grit looped by a cross-fade; the mixer
    raises its pitch with the car's speed."""
    n = frames(sec)
    grit = loop(lambda total: lowpass(white(total, 42), 2000), sec, overlap=0.2)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for h in range(1, 14):
            s += math.sin(TAU * f0 * h * t + h * 0.7) / (h ** 0.9)
        fire = 0.5 + 0.5 * math.sin(TAU * f0 * t)
        out.append(0.5 * s * (0.6 + 0.4 * fire) + grit[i] * fire * 1.5)
    # The filter's memory is warmed on one pass, so the first samples join the last.
    warm = lowpass(out + out, 1800)
    return normalize(warm[n:], 0.5)


def voice_yawn():
    a = syllable(1.1, 260, 150, "a", 51, breath=0.25, vowel_to="o")
    return normalize(fade(a, 0.15, 0.3), 0.5)


def giggle():
    layers = [(syllable(0.09, 430 + 30 * k, 380 + 20 * k, "i", 60 + k, breath=0.3), 0.13 * k, 1.0) for k in range(5)]
    return normalize(mix(0.8, *layers), 0.5)


def call(words):
    layers, t = [], 0.0
    for d, p0, p1, v, v2, gap in words:
        layers.append((syllable(d, p0, p1, v, int(p0), breath=0.1, vowel_to=v2), t, 1.0))
        t += d + gap
    return normalize(mix(t + 0.2, *layers), 0.6)


def stinger(notes, chord, sec, bright):
    layers = []
    for k, (f, at) in enumerate(notes):
        layers.append((tone(0.9, f, partials=((1, 1), (2, 0.4), (3, 0.25 * bright), (4, 0.1 * bright)),
                            attack=0.004, decay=0.25), at, 0.5))
        layers.append((bell(0.9, f * 2, decay=0.3, level=0.25 * bright), at, 0.4))
    last = notes[-1][1] + 0.15
    for f in chord:
        layers.append((tone(sec - last, f, partials=((1, 1), (2, 0.3), (3, 0.12)), attack=0.02, decay=0.6,
                            hold=0.3, vibrato=0.004), last, 0.3))
    return normalize(fade(mix(sec, *layers), 0.0, 0.3), 0.7)


def lose_stinger():
    notes = [(392, 0.0), (370, 0.28), (349, 0.56)]
    layers = []
    for f, at in notes:
        layers.append((tone(0.5, f, f * 0.985, partials=((1, 1), (2, 0.5), (3, 0.3), (5, 0.1)), attack=0.01,
                            decay=0.25, vibrato=0.006), at, 0.5))
    # A last note that sags, through a closing filter ("wah-wah").
    tail = tone(1.2, 330, 300, partials=tuple((h, 1 / h) for h in range(1, 9)), attack=0.02, decay=0.6, vibrato=0.01)
    tail = bandpass(tail, 1500, 1.2, 400)
    layers.append((tail, 0.84, 1.6))
    return normalize(fade(mix(2.2, *layers), 0.0, 0.3), 0.65)


def chime():
    notes = [(1318.5, 0.0), (1661.2, 0.09), (1975.5, 0.18)]
    layers = [(bell(1.2, f, decay=0.5, level=0.6), at, 1.0) for f, at in notes]
    layers.append((tone(1.0, 2637, partials=((1, 1),), attack=0.01, decay=0.3, vibrato=0.01, vib_rate=7), 0.2, 0.15))
    return normalize(fade(mix(1.3, *layers), 0, 0.2), 0.6)


def buzz():
    def pulse(at):
        t = tone(0.14, 140, 120, partials=tuple((h, 1 / h) for h in range(1, 12, 2)), attack=0.01, decay=0.05, hold=0.05)
        return (lowpass(t, 900), at, 1.0)
    return normalize(mix(0.45, pulse(0), pulse(0.18)), 0.4)


def marimba(f, sec=0.4):
    return tone(sec, f, partials=((1, 1.0), (4, 0.25), (10, 0.05)), attack=0.002, decay=0.09)


SOUNDS = {
    # Footsteps by ground, three of each: the walker picks one at every step.
    **{f"step_{g}_{k}.wav": (lambda g=g, k=k: step(g, 100 * (k + 1) + len(g))) for g in ("wood", "tiles", "grass", "pavement") for k in range(1, 4)},
    "footsteps.wav": lambda: mix(2.0, *[(step("wood", 200 + k), 0.5 * k, 1.0) for k in range(4)]),
    # The house.
    "door_open.wav": lambda: door("open"),
    "door_close.wav": lambda: door("close"),
    "door_lock.wav": lambda: normalize(mix(0.45, (knock(0.2, 2500, 0.03, seed=71), 0, 0.6), (knock(0.2, 3700, 0.02, seed=72), 0.0, 0.4),
                                           (knock(0.25, 1800, 0.05, seed=73), 0.16, 0.8), (tone(0.2, 180, 140, decay=0.03), 0.16, 0.5)), 0.6),
    "window_shut.wav": lambda: normalize(mix(0.7, (noise_burst(0.35, 150, 1200, 0.2, 0.05, 81), 0, 0.4),
                                             (tone(0.3, 100, 60, decay=0.05), 0.3, 0.9), (knock(0.3, 3100, 0.05, q=20, seed=82), 0.31, 0.3)), 0.6),
    "fridge_open.wav": lambda: normalize(mix(1.4, (noise_burst(0.15, 100, 900, 0.002, 0.03, 91), 0, 0.7),
                                             (fade(tone(1.2, 120, partials=((1, 1), (2, 0.5), (3, 0.3)), attack=0.2, decay=1.0, hold=0.4), 0, 0.3), 0.1, 0.15),
                                             (creak(0.35, 40, 30, 92), 0.05, 0.2)), 0.55),
    "fridge_close.wav": lambda: normalize(mix(0.5, (tone(0.35, 90, 60, decay=0.06), 0, 1.0), (noise_burst(0.2, 80, 600, 0.002, 0.04, 93), 0, 0.5),
                                              (knock(0.2, 900, 0.02, q=3, seed=94), 0.01, 0.3)), 0.6),
    "drawer.wav": lambda: normalize(mix(0.6, (shaped(bandpass(white(0.4, 101), 600, 1.5), [0.5 + 0.5 * math.sin(TAU * 23 * i / RATE) ** 2 for i in range(frames(0.4))]), 0, 0.6),
                                        (knock(0.2, 320, 0.04, q=4, seed=102), 0.38, 0.8)), 0.55),
    # Loops: the tap runs, and the jug pours, for as long as the player holds the action.
    "tap_water.wav": lambda: normalize(loop(lambda total: water(total, 111), 2.6), 0.5),
    "pour.wav": lambda: normalize(loop(lambda total: water(total, 121, level_rise=0.3), 1.8), 0.5),
    "sizzle.wav": lambda: sizzle(2.0),
    "toaster_pop.wav": lambda: normalize(mix(0.8, (knock(0.2, 1200, 0.03, q=6, seed=131), 0, 0.7), (knock(0.2, 2900, 0.02, q=12, seed=132), 0.0, 0.4),
                                             (tone(0.6, 620, 560, partials=((1, 1), (2.7, 0.3)), decay=0.18, vibrato=0.06, vib_rate=18), 0.01, 0.35),
                                             (noise_burst(0.2, 300, 2000, 0.005, 0.04, 133), 0.05, 0.3)), 0.6),
    "steam_hiss.wav": lambda: normalize(mix(1.2, (shaped(bandpass(white(1.2, 141), 4500, 1.0), env(frames(1.2), 0.05, 0.35, 0.2)), 0, 1.0),
                                            (noise_burst(0.1, 200, 1500, 0.002, 0.02, 142), 0, 0.4)), 0.5),
    "dig.wav": lambda: mix(1.6, *[(normalize(mix(0.4, (shaped(lowpass(white(0.3, 150 + k), 1500), env(frames(0.3), 0.01, 0.06)), 0, 1.0),
                                                  (tone(0.2, 90, 60, decay=0.04), 0.0, 0.8),
                                                  (knock(0.2, 700, 0.02, q=3, seed=160 + k), 0.0, 0.3)), 0.55), 0.5 * k, 1.0) for k in range(3)]),
    "switch_click.wav": lambda: normalize(mix(0.12, (knock(0.05, 1800, 0.006, q=6, seed=171), 0, 1.0), (noise_burst(0.02, 3000, 9000, 0.0003, 0.002, 172), 0, 0.6),
                                              (knock(0.05, 1400, 0.008, q=6, seed=173), 0.035, 0.7)), 0.55),
    "page_turn.wav": lambda: normalize(shaped(bandpass(white(0.4, 181), 3500, 0.8),
                                              [math.sin(math.pi * i / frames(0.4)) * (0.6 + 0.4 * math.sin(TAU * 31 * i / RATE)) for i in range(frames(0.4))]), 0.45),
    "toys_tumble.wav": lambda: normalize(mix(1.2, *[(knock(0.12, f, 0.04, q=9, seed=190 + k), t, g)
                                                    for k, (f, t, g) in enumerate([(880, 0, 1), (1320, 0.12, 0.8), (640, 0.21, 0.9), (1500, 0.3, 0.6),
                                                                                    (990, 0.37, 0.7), (720, 0.45, 0.5), (1180, 0.52, 0.4), (860, 0.58, 0.3)])],
                                             (tone(0.3, 900, 1400, partials=((1, 1), (2, 0.3)), attack=0.02, decay=0.1, hold=0.1), 0.7, 0.25)), 0.6),
    "chop.wav": lambda: mix(0.9, *[(normalize(mix(0.2, (knock(0.15, 320, 0.03, q=3, seed=200 + k), 0, 1.0), (knock(0.1, 2400, 0.006, seed=210 + k), 0, 0.4)), 0.5), 0.2 * k, 1.0) for k in range(4)]),
    "brush.wav": lambda: mix(1.0, *[(noise_burst(0.1, 2500, 7000, 0.03, 0.03, 220 + k), 0.11 * k, 0.35) for k in range(8)]),
    "plate_clink.wav": lambda: normalize(mix(0.5, (bell(0.3, 2100, decay=0.12, level=0.7), 0, 1.0), (bell(0.4, 2450, decay=0.15, level=0.5), 0.07, 0.8)), 0.5),
    "bell.wav": lambda: normalize(mix(1.2, (bell(1.2, 880, decay=0.7), 0, 1.0), (bell(1.0, 884, decay=0.5), 0.0, 0.4)), 0.6),
    "school_bell.wav": lambda: normalize(fade(shaped(bell(2.2, 1046, decay=3.0), [0.55 + 0.45 * math.sin(TAU * 18 * i / RATE) for i in range(frames(2.2))]), 0.01, 0.5), 0.55),
    "vacuum.wav": lambda: normalize(loop(lambda total: mix(total, (lowpass(tone(total, 150, partials=tuple((h, 1 / h) for h in range(1, 10)), attack=0.001, decay=99), 1200), 0, 0.5),
                                                                  (tone(total, 880, attack=0.001, decay=99, vibrato=0.004, vib_rate=3), 0, 0.06),
                                                                  (bandpass(white(total, 281), 1500, 0.6), 0, 0.7)), 2.0), 0.5),
    "pick_up.wav": lambda: normalize(mix(0.2, (tone(0.1, 420, 820, attack=0.005, decay=0.04), 0, 1.0), (noise_burst(0.1, 800, 4000, 0.01, 0.02, 231), 0, 0.3)), 0.45),
    "put_down.wav": lambda: normalize(mix(0.25, (tone(0.15, 170, 120, decay=0.04), 0, 1.0), (knock(0.1, 600, 0.02, q=3, seed=241), 0, 0.5),
                                           (noise_burst(0.1, 300, 2500, 0.002, 0.015, 242), 0, 0.3)), 0.45),
    # The errands' other work, heard while held or as it is done.
    "cloth.wav": lambda: normalize(loop(lambda total: shaped(bandpass(white(total, 321), 1800, 0.7),
                                                             [0.25 + 0.75 * max(0.0, math.sin(TAU * 1.6 * i / RATE)) ** 2 for i in range(frames(total))]), 2.5), 0.4),
    "scrape.wav": lambda: normalize(loop(lambda total: shaped(bandpass(white(total, 331), 2600, 2.0),
                                                              [0.3 + 0.7 * max(0.0, math.sin(TAU * 2.2 * i / RATE)) ** 3 for i in range(frames(total))]), 1.8), 0.4),
    "egg_crack.wav": lambda: normalize(mix(0.6, (knock(0.1, 1900, 0.01, q=4, seed=341), 0, 1.0), (noise_burst(0.05, 2000, 8000, 0.0005, 0.006, 342), 0, 0.6),
                                           (knock(0.1, 1500, 0.012, q=4, seed=343), 0.09, 0.8), (tone(0.2, 700, 300, decay=0.04), 0.25, 0.25),
                                           (noise_burst(0.2, 800, 4000, 0.01, 0.05, 344), 0.3, 0.3)), 0.5),
    "till.wav": lambda: normalize(mix(1.0, (tone(0.12, 2200, attack=0.003, decay=0.2, hold=0.08), 0, 0.4), (tone(0.12, 2200, attack=0.003, decay=0.2, hold=0.08), 0.18, 0.4),
                                      (noise_burst(0.3, 300, 2500, 0.02, 0.08, 351), 0.4, 0.5), (knock(0.2, 420, 0.05, q=4, seed=352), 0.68, 0.8),
                                      (bell(0.3, 3300, decay=0.08, level=0.5), 0.78, 0.5), (bell(0.3, 3700, decay=0.08, level=0.4), 0.84, 0.5)), 0.5),
    "pump.wav": lambda: normalize(loop(lambda total: mix(total, (lowpass(tone(total, 110, partials=tuple((h, 1 / h) for h in range(1, 8)), attack=0.001, decay=99), 900), 0, 0.4),
                                                         (water(total, 361), 0, 0.6)), 2.0), 0.45),
    "drink.wav": lambda: normalize(mix(1.3, *[(tone(0.12, 300 + 40 * k, 180 + 30 * k, partials=((1, 1), (2, 0.3)), attack=0.01, decay=0.04), 0.3 * k, 0.8) for k in range(4)],
                                       (noise_burst(0.2, 200, 1500, 0.02, 0.05, 371), 1.1, 0.3)), 0.45),
    "flush.wav": lambda: normalize(fade(mix(3.0, (knock(0.1, 900, 0.02, q=3, seed=381), 0, 0.8), (water(3.0, 382), 0.05, 1.0),
                                            (lowpass3(white(3.0, 383), 400), 0.05, 3.0)), 0.0, 1.2), 0.5),
    "bed.wav": lambda: normalize(mix(1.0, (creak(0.5, 25, 18, 391), 0, 0.4), (shaped(bandpass(white(0.9, 392), 1200, 0.7), env(frames(0.9), 0.15, 0.25, 0.2)), 0.05, 0.8)), 0.4),
    "keys.wav": lambda: normalize(mix(0.8, *[(bell(0.4, f, decay=0.06, level=0.6), t, 1.0)
                                             for f, t in ((3100, 0), (4200, 0.03), (3600, 0.08), (4700, 0.12), (3900, 0.2), (3300, 0.26))]), 0.4),
    "squeeze.wav": lambda: normalize(shaped(bandpass(white(0.5, 401), 500, 1.5, 1200), env(frames(0.5), 0.05, 0.12, 0.15)), 0.4),
    # The car.
    "car_engine.wav": lambda: engine(),
    "car_door.wav": lambda: normalize(mix(0.6, (knock(0.1, 2200, 0.01, seed=251), 0, 0.4), (tone(0.4, 75, 50, decay=0.08), 0.03, 1.0),
                                          (knock(0.3, 260, 0.06, q=3, seed=252), 0.03, 0.6), (noise_burst(0.2, 100, 800, 0.002, 0.03, 253), 0.03, 0.4)), 0.65),
    "indicator.wav": lambda: mix(0.8, (knock(0.05, 2100, 0.008, q=8, seed=261), 0, 0.5), (knock(0.05, 1600, 0.01, q=8, seed=262), 0.4, 0.45)),
    # Outdoors, looping.
    "birdsong.wav": lambda: birds(3.0, 271, 1.0),
    "amb_morning.wav": lambda: birds(9.0, 281, 1.2),
    "amb_day.wav": lambda: mix(9.0, (birds(9.0, 291, 0.7), 0, 0.9), (street(9.0), 0, 0.5)),
    "amb_evening.wav": lambda: street(9.0),
    "amb_night.wav": lambda: crickets(7.0),
    # The screens and the errands' feedback.
    "button_click.wav": lambda: normalize(mix(0.08, (knock(0.04, 2300, 0.006, q=5, seed=301), 0, 1.0), (tone(0.04, 900, 600, decay=0.008), 0, 0.3)), 0.45),
    "ui_confirm.wav": lambda: normalize(mix(0.4, (marimba(1046.5), 0, 1.0), (marimba(1568.0), 0.07, 0.9)), 0.5),
    "ui_back.wav": lambda: normalize(mix(0.4, (marimba(1174.7), 0, 0.9), (marimba(784.0), 0.07, 1.0)), 0.45),
    "step_done.wav": chime,
    "wrong.wav": buzz,
    "tick.wav": lambda: normalize(mix(0.08, (knock(0.05, 3000, 0.005, q=10, seed=311), 0, 1.0), (knock(0.05, 1200, 0.006, q=4, seed=312), 0, 0.4)), 0.45),
    "win.wav": lambda: stinger([(523.3, 0), (659.3, 0.12), (784.0, 0.24), (1046.5, 0.36)], [523.3, 659.3, 784.0, 1046.5], 2.2, 1.0),
    "lose.wav": lose_stinger,
    # The family's voices.
    "conversation_1.wav": lambda: speech(401, 16, 210, 4.0),
    "conversation_2.wav": lambda: speech(402, 14, 150, 4.0),
    "conversation_3.wav": lambda: speech(403, 15, 230, 4.0),
    "yawn.wav": voice_yawn,
    "giggle.wav": giggle,
    "breakfast_call.wav": lambda: call([(0.28, 330, 300, "e", "ae", 0.02), (0.34, 300, 240, "a", "a", 0.25),
                                        (0.22, 360, 350, "e", "i", 0.03), (0.22, 350, 340, "e", "e", 0.03), (0.4, 340, 260, "o", "u", 0.0)]),
}


def write(path, samples):
    data = bytearray()
    for s in samples:
        data += struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    body = b"data" + struct.pack("<I", len(data)) + bytes(data)
    header = b"RIFF" + struct.pack("<I", 4 + len(fmt) + len(body)) + b"WAVE"
    with open(path, "wb") as f:
        f.write(header + fmt + body)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    only = set(sys.argv[2:])
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        if only and name not in only:
            continue
        samples = make()
        peak = max(abs(v) for v in samples)
        if peak >= 1.0:
            sys.exit(f"make_sounds: {name} clips (peak {peak:.2f})")
        write(os.path.join(out, name), samples)
        print(f"{name}: {len(samples) / RATE:.2f} s, peak {peak:.2f}")


if __name__ == "__main__":
    main()
