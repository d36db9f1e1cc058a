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

}  // namespace

bool parse_midi(std::span<const uint8_t> bytes, MidiInfo& out, std::string& error) {
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    if (n < 14 || !std::equal(b, b + 4, "MThd")) {
        error = "not a MIDI file: it does not start with an \"MThd\" header";
        return false;
    }
    if (be32(b + 4) != 6) {
        error = "the MIDI header is " + std::to_string(be32(b + 4)) + " bytes, not 6";
        return false;
    }
    MidiInfo m;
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
    // Tempo changes of every track (format 1 keeps them on the first), then each track's end.
    std::map<uint64_t, uint32_t> tempo;  // tick -> microseconds per quarter
    std::vector<uint64_t> ends;
    size_t at = 14;
    for (int t = 0; t < m.tracks; ++t) {
        if (at + 8 > n) {
            error = "cut short: track " + std::to_string(t + 1) + " of " + std::to_string(m.tracks) + " is missing";
            return false;
        }
        uint64_t size = be32(b + at + 4);
        if (!std::equal(b + at, b + at + 4, "MTrk") || at + 8 + size > n) {
            error = "track " + std::to_string(t + 1) + " at byte " + std::to_string(at) +
                    (at + 8 + size > n ? " runs past the end of the file" : " is not an \"MTrk\" chunk");
            return false;
        }
        const uint8_t* p = b + at + 8;
        const uint8_t* end = p + size;
        uint64_t tick = 0;
        uint8_t running = 0;
        bool ended = false;
        while (p < end && !ended) {
            uint32_t delta;
            if (!vlq(p, end, delta)) {
                error = "track " + std::to_string(t + 1) + ": a time step runs past the track's end";
                return false;
            }
            tick += delta;
            if (p >= end) {
                error = "track " + std::to_string(t + 1) + ": an event is cut off";
                return false;
            }
            uint8_t status = *p;
            if (status == 0xFF) {
                if (end - p < 2) break;
                uint8_t type = p[1];
                p += 2;
                uint32_t len;
                if (!vlq(p, end, len) || len > size_t(end - p)) break;
                if (type == 0x51 && len == 3) tempo[tick] = (uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
                if (type == 0x2F) ended = true;
                p += len;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                ++p;
                uint32_t len;
                if (!vlq(p, end, len) || len > size_t(end - p)) break;
                p += len;
                continue;
            }
            if (status & 0x80) {
                if (status > 0xEF) {
                    error = "track " + std::to_string(t + 1) + ": status byte " + std::to_string(status) +
                            " is not allowed in a file";
                    return false;
                }
                running = status;
                ++p;
            } else if (!running) {
                error = "track " + std::to_string(t + 1) + ": data without a status byte";
                return false;
            }
            int need = data_bytes(running);
            if (end - p < need) break;
            for (int i = 0; i < need; ++i)
                if (p[i] & 0x80) {
                    error = "track " + std::to_string(t + 1) + ": a data byte over 127";
                    return false;
                }
            p += need;
        }
        if (!ended) {
            error = "track " + std::to_string(t + 1) + " is cut off before its end-of-track event";
            return false;
        }
        ends.push_back(tick);
        at += 8 + size;
    }
    uint64_t last = *std::max_element(ends.begin(), ends.end());
    // Seconds to `last`, through each tempo in force (120 a minute until the first).
    double seconds = 0;
    uint64_t from = 0;
    uint32_t us = 500000;
    for (auto [tick, value] : tempo) {
        if (tick >= last) break;
        seconds += double(tick - from) * us / (1e6 * m.division);
        from = tick;
        us = value == 0 ? us : value;
    }
    seconds += double(last - from) * us / (1e6 * m.division);
    m.seconds = seconds;
    if (m.seconds <= 0) {
        error = "the MIDI file plays for no time";
        return false;
    }
    out = m;
    return true;
}

}  // namespace fd
