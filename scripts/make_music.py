#!/usr/bin/env python3
"""Turns the game's scores (assets/music/*.score) into Standard MIDI Files in assets/audio/.

A score is plain text, one statement a line (a '#' after a space starts a comment):

    title Morning
    tempo 92                      quarter notes a minute
    meter 4/4
    track lead program 73 volume 100 pan 64 reverb 40
    track kit drums volume 70     channel 10, General MIDI percussion
    section A 8                   a section of 8 bars; its lines follow
      lead | G4:q B4 D5 B4 | C5:h. r:q | ...
      pad chords block: G | Em | C D | G
      kit kick x...x...x...x...
    form intro A B A              the order the sections play in

Notes are NAME+OCTAVE:LENGTH (C4 is middle C; lengths w h q e s, a dot adds half,
a 3 makes a triplet); a note without a length keeps the last one; r is a rest and
[C4,E4,G4] a chord. A melody's bars are separated by '|' and each must fill the meter.
Chord lines give one or two chords a bar, voiced by a style: block (held), pulse
(each beat), arp (eighths up and down), bass (root and fifth), root (held root).
Drum lines are 16 steps a bar (x loud, o soft, . nothing), repeated over the section.

Every note ends by the last bar line and the track ends exactly there, so a player
that loops the file starts again on the beat. The output is the same on every run."""
import os
import re
import struct
import sys

PPQ = 480
NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
LENGTHS = {"w": 4.0, "h": 2.0, "q": 1.0, "e": 0.5, "s": 0.25}
QUALITIES = {
    "": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "maj7": [0, 4, 7, 11], "m7": [0, 3, 7, 10],
    "sus4": [0, 5, 7], "sus2": [0, 2, 7], "add9": [0, 4, 7, 14], "6": [0, 4, 7, 9], "m6": [0, 3, 7, 9],
    "dim": [0, 3, 6], "aug": [0, 4, 8],
}
DRUMS = {"kick": 36, "side": 37, "snare": 38, "clap": 39, "hat": 42, "pedal": 44, "open": 46,
         "ride": 51, "tamb": 54, "shaker": 70, "cabasa": 69, "wood": 76, "tri": 81, "brush": 40}


class ScoreError(Exception):
    pass


def pitch(name, where):
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ScoreError(f"{where}: '{name}' is not a note like C4, F#3 or Bb5")
    n = NOTE_BASE[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)] + 12 * (int(m.group(3)) + 1)
    if not 0 <= n <= 127:
        raise ScoreError(f"{where}: '{name}' is outside the MIDI range")
    return n


def length(text, where):
    m = re.fullmatch(r"([whqes])(\.?)(3?)", text)
    if not m:
        raise ScoreError(f"{where}: '{text}' is not a length (w h q e s, with . or 3)")
    beats = LENGTHS[m.group(1)]
    if m.group(2):
        beats *= 1.5
    if m.group(3):
        beats *= 2.0 / 3.0
    return beats


def chord_notes(symbol, where):
    m = re.fullmatch(r"([A-G][#b]?)(maj7|m7|m6|sus4|sus2|add9|dim|aug|m|7|6|)(?:/([A-G][#b]?))?", symbol)
    if not m:
        raise ScoreError(f"{where}: '{symbol}' is not a chord like C, Am, G7, Fmaj7 or C/E")
    root = pitch(m.group(1) + "3", where)
    bass = pitch(m.group(3) + "2", where) if m.group(3) else root - 12
    # Voiced between G3 and G4 so that changes move little.
    tones = [root + i for i in QUALITIES[m.group(2)]]
    tones = [t + 12 if t < 55 else t for t in tones]
    tones = sorted(t - 12 if t > 70 else t for t in tones)
    return bass, tones


class Track:
    def __init__(self, name, words, where):
        self.name = name
        self.drums = "drums" in words
        opts = dict(zip(words[::2], words[1::2])) if not self.drums else {}
        if self.drums:
            rest = [w for w in words if w != "drums"]
            opts = dict(zip(rest[::2], rest[1::2]))
        try:
            self.program = int(opts.get("program", 0))
            self.volume = int(opts.get("volume", 100))
            self.pan = int(opts.get("pan", 64))
            self.reverb = int(opts.get("reverb", 40))
            self.velocity = int(opts.get("velocity", 90))
        except ValueError as e:
            raise ScoreError(f"{where}: track {name}: {e}") from None
        for key in opts:
            if key not in ("program", "volume", "pan", "reverb", "velocity"):
                raise ScoreError(f"{where}: track {name}: unknown setting '{key}'")
        self.events = []  # (tick, on/off, note, velocity)


class Score:
    def __init__(self, path):
        self.path = path
        self.title, self.tempo, self.beats_per_bar = "", 100, 4
        self.tracks, self.sections, self.form = {}, {}, []

    def bar_beats(self):
        return float(self.beats_per_bar)


def parse(path):
    s = Score(path)
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = re.sub(r"(^|\s)#.*$", "", raw).strip()  # F#4 is a note, " #" a comment
            if not line:
                continue
            head, *words = line.split()
            if head == "title":
                s.title = " ".join(words)
            elif head == "tempo":
                s.tempo = float(words[0])
            elif head == "meter":
                top, bottom = words[0].split("/")
                if bottom != "4":
                    raise ScoreError(f"{where}: only quarter-note meters are written")
                s.beats_per_bar = int(top)
            elif head == "track":
                s.tracks[words[0]] = Track(words[0], words[1:], where)
            elif head == "section":
                current = words[0]
                s.sections[current] = {"bars": int(words[1]), "lines": []}
            elif head == "form":
                s.form = words
            elif head in s.tracks:
                if current is None:
                    raise ScoreError(f"{where}: a track line before any section")
                lines = s.sections[current]["lines"]
                text = " ".join(words)
                # A melody may run on over several lines of its track.
                if (lines and lines[-1][0] == head and text.startswith("|") and lines[-1][1].startswith("|")
                        and not s.tracks[head].drums):
                    lines[-1] = (head, lines[-1][1].rstrip().rstrip("|") + " " + text, lines[-1][2])
                else:
                    lines.append((head, text, where))
            else:
                raise ScoreError(f"{where}: '{head}' is neither a statement nor a track")
    for name in s.form:
        if name not in s.sections:
            raise ScoreError(f"{path}: the form names section '{name}', which is not written")
    if not s.form:
        raise ScoreError(f"{path}: no form line")
    return s


def melody(track, text, start, bars, s, where):
    """Appends the bars of a melody line; returns how many bars it wrote."""
    cells = [c.strip() for c in text.strip().strip("|").split("|")]
    beats = s.bar_beats()
    last = 1.0
    tick = start
    for b, cell in enumerate(cells):
        used = 0.0
        for token in cell.split():
            name, _, dur = token.partition(":")
            if dur:
                last = length(dur, where)
            if name != "r":
                notes = [pitch(n, where) for n in name.strip("[]").split(",")]
                on = tick + int(round(used * PPQ))
                # Held a hair short of its length, so repeated notes speak again.
                off = tick + int(round((used + last) * PPQ)) - 10
                accent = 8 if abs(used % beats) < 1e-6 else (0 if abs(used % 1.0) < 1e-6 else -10)
                for n in notes:
                    track.events.append((on, 1, n, max(1, min(127, track.velocity + accent))))
                    track.events.append((off, 0, n, 0))
            used += last
        if abs(used - beats) > 1e-6:
            raise ScoreError(f"{where}: bar {b + 1} of track {track.name} holds {used:g} beats, not {beats:g}")
        tick += int(round(beats * PPQ))
    return len(cells)


def chords(track, style, text, start, s, where):
    cells = [c.strip() for c in text.strip().strip("|").split("|")]
    bar = int(round(s.bar_beats() * PPQ))
    for b, cell in enumerate(cells):
        symbols = cell.split()
        if not 1 <= len(symbols) <= 2:
            raise ScoreError(f"{where}: bar {b + 1} has {len(symbols)} chords; one or two are written")
        span = bar // len(symbols)
        for i, sym in enumerate(symbols):
            at = start + b * bar + i * span
            bass, tones = chord_notes(sym, where)
            hits = []  # (offset, length, notes, velocity step)
            if style == "block":
                hits.append((0, span, tones, 0))
            elif style == "pulse":
                for k in range(span // PPQ):
                    hits.append((k * PPQ, PPQ, tones, 6 if k == 0 else -6))
            elif style == "arp":
                order = tones + [tones[0] + 12] + tones[1:][::-1]
                step = PPQ // 2
                for k in range(span // step):
                    hits.append((k * step, step, [order[k % len(order)]], 6 if k == 0 else -4 * (k % 2)))
            elif style == "bass":
                fifth = bass + 7
                half = span // 2
                hits.append((0, half, [bass], 6))
                hits.append((half, span - half, [fifth if span >= bar else bass], -6))
            elif style == "root":
                hits.append((0, span, [bass], 0))
            else:
                raise ScoreError(f"{where}: unknown chord style '{style}'")
            for off, dur, notes, accent in hits:
                for n in notes:
                    track.events.append((at + off, 1, n, max(1, min(127, track.velocity + accent))))
                    track.events.append((at + off + dur - 10, 0, n, 0))
    return len(cells)


def drums(track, instrument, pattern, start, bars, s, where):
    if instrument not in DRUMS:
        raise ScoreError(f"{where}: unknown drum '{instrument}' (known: {', '.join(sorted(DRUMS))})")
    steps = s.beats_per_bar * 4
    if len(pattern) != steps or set(pattern) - set("xo."):
        raise ScoreError(f"{where}: a drum pattern is {steps} steps of x, o and .")
    step = PPQ // 4
    for b in range(bars):
        for k, c in enumerate(pattern):
            if c == ".":
                continue
            at = start + b * steps * step + k * step
            v = track.velocity if c == "x" else track.velocity * 3 // 5
            track.events.append((at, 1, DRUMS[instrument], v))
            track.events.append((at + step - 10, 0, DRUMS[instrument], 0))


def render(s):
    bar = int(round(s.bar_beats() * PPQ))
    tick = 0
    for name in s.form:
        sec = s.sections[name]
        for track_name, text, where in sec["lines"]:
            t = s.tracks[track_name]
            if t.drums:
                instrument, pattern = text.split()
                drums(t, instrument, pattern, tick, sec["bars"], s, where)
                continue
            if text.startswith("chords"):
                m = re.fullmatch(r"chords\s+(\w+):(.*)", text)
                if not m:
                    raise ScoreError(f"{where}: a chord line reads 'chords STYLE: C | Am | ...'")
                written = chords(t, m.group(1), m.group(2), tick, s, where)
            else:
                written = melody(t, text, tick, sec["bars"], s, where)
            if written != sec["bars"]:
                raise ScoreError(f"{where}: {written} bars written for a section of {sec['bars']}")
        tick += sec["bars"] * bar
    return tick


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def chunk(events, end):
    data = b""
    now = 0
    for at, payload in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80, e[1])):
        data += vlq(at - now) + payload
        now = at
    data += vlq(end - now) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def write_midi(s, end, out):
    us = int(round(60_000_000 / s.tempo))
    head = [(0, b"\xff\x03" + vlq(len(s.title)) + s.title.encode()),
            (0, b"\xff\x51\x03" + us.to_bytes(3, "big")),
            (0, b"\xff\x58\x04" + bytes([s.beats_per_bar, 2, 24, 8]))]
    chunks = [chunk(head, end)]
    melodic = 0
    for t in s.tracks.values():
        if t.drums:
            ch = 9
        else:
            ch = melodic if melodic < 9 else melodic + 1
            melodic += 1
        ev = [(0, b"\xff\x03" + vlq(len(t.name)) + t.name.encode()),
              (0, bytes([0xB0 | ch, 7, t.volume])), (0, bytes([0xB0 | ch, 10, t.pan])),
              (0, bytes([0xB0 | ch, 91, t.reverb]))]
        if not t.drums:
            ev.append((0, bytes([0xC0 | ch, t.program])))
        for at, on, note, vel in t.events:
            at = min(at, end - 1) if not on else at
            if at >= end:
                raise ScoreError(f"{s.path}: track {t.name} has a note past the last bar")
            ev.append((at, bytes([(0x90 if on else 0x80) | ch, note, vel if on else 64])))
        chunks.append(chunk(ev, end))
    body = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), PPQ) + b"".join(chunks)
    with open(out, "wb") as f:
        f.write(body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    scores = os.path.join(here, "..", "assets", "music")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "audio")
    os.makedirs(out_dir, exist_ok=True)
    try:
        for name in sorted(os.listdir(scores)):
            if not name.endswith(".score"):
                continue
            s = parse(os.path.join(scores, name))
            end = render(s)
            out = os.path.join(out_dir, "music_" + name[:-len(".score")] + ".mid")
            write_midi(s, end, out)
            seconds = end / PPQ * 60.0 / s.tempo
            print(f"{os.path.basename(out)}: {seconds:.1f} s, {len(s.tracks)} tracks")
    except ScoreError as e:
        sys.exit(f"make_music: {e}")


if __name__ == "__main__":
    main()
