// Standard MIDI File checks: enough to refuse a broken file before a synthesizer sees it,
// and to know how long the piece lasts (a voice of it ends, or loops, like a clip's).
#include <algorithm>
#include <map>

#include "engine/audio/audio.h"

namespace fd {

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// A variable-length quantity of at most four bytes; false when it runs past `end`.
bool vlq(const uint8_t*& p, const uint8_t* end, uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        uint8_t b = *p++;
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Event lengths of the channel messages by their high nibble (0x80..0xE0).
int data_bytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

using TempoMap = std::map<uint64_t, uint32_t>;  // tick -> microseconds per quarter

// The header's format, track count and timing, refused unless a synthesizer can play them.
bool read_header(const uint8_t* b, size_t n, MidiInfo& m, std::string& error) {
    if (n < 14 || !std::equal(b, b + 4, "MThd")) {
        error = "not a MIDI file: it does not start with an \"MThd\" header";
        return false;
    }
    if (be32(b + 4) != 6) {
        error = "the MIDI header is " + std::to_string(be32(b + 4)) + " bytes, not 6";
        return false;
    }
    m.format = be16(b + 8);
    m.tracks = be16(b + 10);
    m.division = be16(b + 12);
    if (m.format > 2) {
        error = "MIDI format " + std::to_string(m.format) + " is not 0, 1 or 2";
        return false;
    }
    if (m.tracks < 1) {
        error = "the MIDI file declares no tracks";
        return false;
    }
    if (m.division == 0 || (m.division & 0x8000)) {
        error = "only MIDI files timed in ticks per quarter note are played";
        return false;
    }
    return true;
}

struct TrackCursor {
    const uint8_t* p;
    const uint8_t* end;
    uint64_t tick = 0;
    uint8_t running = 0;  // the status the next data bytes belong to
};

// What reading one event found: more events, the end-of-track event, an event cut off
// by the track's end, or a broken one (the error says how).
enum class Event { More, Last, Truncated, Broken };

Event meta_event(TrackCursor& c, TempoMap& tempo) {
    if (c.end - c.p < 2) return Event::Truncated;
    const uint8_t type = c.p[1];
    c.p += 2;
    uint32_t len;
    if (!vlq(c.p, c.end, len) || len > size_t(c.end - c.p)) return Event::Truncated;
    if (type == 0x51 && len == 3) tempo[c.tick] = (uint32_t(c.p[0]) << 16) | (c.p[1] << 8) | c.p[2];
    c.p += len;
    return type == 0x2F ? Event::Last : Event::More;
}

Event sysex_event(TrackCursor& c) {
    ++c.p;
    uint32_t len;
    if (!vlq(c.p, c.end, len) || len > size_t(c.end - c.p)) return Event::Truncated;
    c.p += len;
    return Event::More;
}

Event channel_event(TrackCursor& c, const std::string& track, std::string& error) {
    const uint8_t status = *c.p;
    if (status & 0x80) {
        if (status > 0xEF) {
            error = track + ": status byte " + std::to_string(status) + " is not allowed in a file";
            return Event::Broken;
        }
        c.running = status;
        ++c.p;
    } else if (!c.running) {
        error = track + ": data without a status byte";
        return Event::Broken;
    }
    const int need = data_bytes(c.running);
    if (c.end - c.p < need) return Event::Truncated;
    for (int i = 0; i < need; ++i)
        if (c.p[i] & 0x80) {
            error = track + ": a data byte over 127";
            return Event::Broken;
        }
    c.p += need;
    return Event::More;
}

Event next_event(TrackCursor& c, TempoMap& tempo, const std::string& track, std::string& error) {
    uint32_t delta;
    if (!vlq(c.p, c.end, delta)) {
        error = track + ": a time step runs past the track's end";
        return Event::Broken;
    }
    c.tick += delta;
    if (c.p >= c.end) {
        error = track + ": an event is cut off";
        return Event::Broken;
    }
    if (*c.p == 0xFF) return meta_event(c, tempo);
    if (*c.p == 0xF0 || *c.p == 0xF7) return sysex_event(c);
    return channel_event(c, track, error);
}

// The tick one track's events end on, gathering its tempo changes on the way.
bool read_track_events(const uint8_t* p, const uint8_t* end, int index, TempoMap& tempo, uint64_t& last,
                       std::string& error) {
    const std::string track = "track " + std::to_string(index + 1);
    TrackCursor c{p, end};
    Event e = Event::More;
    while (c.p < c.end && e == Event::More) e = next_event(c, tempo, track, error);
    if (e == Event::Broken) return false;
    if (e != Event::Last) {
        error = track + " is cut off before its end-of-track event";
        return false;
    }
    last = c.tick;
    return true;
}

// Tempo changes of every track (format 1 keeps them on the first), and the tick the
// longest track ends on.
bool read_tracks(const uint8_t* b, size_t n, int tracks, TempoMap& tempo, uint64_t& last, std::string& error) {
    last = 0;
    size_t at = 14;
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > n) {
            error = "cut short: track " + std::to_string(t + 1) + " of " + std::to_string(tracks) + " is missing";
            return false;
        }
        const uint64_t size = be32(b + at + 4);
        if (!std::equal(b + at, b + at + 4, "MTrk") || at + 8 + size > n) {
            error = "track " + std::to_string(t + 1) + " at byte " + std::to_string(at) +
                    (at + 8 + size > n ? " runs past the end of the file" : " is not an \"MTrk\" chunk");
            return false;
        }
        uint64_t end_tick = 0;
        if (!read_track_events(b + at + 8, b + at + 8 + size, t, tempo, end_tick, error)) return false;
        last = std::max(last, end_tick);
        at += 8 + size;
    }
    return true;
}

// Seconds to `last`, through each tempo in force (120 a minute until the first).
double seconds_to(uint64_t last, const TempoMap& tempo, int division) {
    double seconds = 0;
    uint64_t from = 0;
    uint32_t us = 500000;
    for (auto [tick, value] : tempo) {
        if (tick >= last) break;
        seconds += double(tick - from) * us / (1e6 * division);
        from = tick;
        us = value == 0 ? us : value;
    }
    return seconds + double(last - from) * us / (1e6 * division);
}

}  // namespace

bool parse_midi(std::span<const uint8_t> bytes, MidiInfo& out, std::string& error) {
    MidiInfo m;
    if (!read_header(bytes.data(), bytes.size(), m, error)) return false;
    TempoMap tempo;
    uint64_t last = 0;
    if (!read_tracks(bytes.data(), bytes.size(), m.tracks, tempo, last, error)) return false;
    m.seconds = seconds_to(last, tempo, m.division);
    if (m.seconds <= 0) {
        error = "the MIDI file plays for no time";
        return false;
    }
    out = m;
    return true;
}

}  // namespace fd
